#pragma once
// The user's settings file for short lists of texts: one INI file per key
// under the configuration folder, one group per section, a count value and
// the texts as values "1" to "n" ("1" the oldest).  Texts are native bytes
// and read back as the same bytes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace ui
{

class HistoryStore
{
public:
    // key: the settings file (for instance "Zelvaran History").
    explicit HistoryStore(const QString& key);

    // The file under $XDG_CONFIG_HOME/Zelvaran that holds the key.
    QString filePath() const { return m_path; }
    static QString filePathFor(const QString& key);

    // The texts of a section, oldest first; empty texts are skipped.  The
    // count is the value named countName; missing or not a number reads as 0.
    QList<QByteArray> load(const QString& section, const QString& countName) const;
    // Replaces the section by the count and the texts, oldest first.
    bool save(const QString& section, const QString& countName,
              const QList<QByteArray>& textsOldestFirst) const;

private:
    QString m_path;
};

} // namespace ui
