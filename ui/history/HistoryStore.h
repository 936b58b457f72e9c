#pragma once
// The user's settings file for short lists of texts: one INI file per key
// under the configuration folder, one group per section, a count value and
// the texts as values "1" to "n" ("1" the oldest), and named on/off options
// in the group "Options".  Texts are native bytes and read back as the same
// bytes.  Every write replaces the whole file at once (a new file renamed over
// the old one), so a kill or a crash leaves the old file or the new one.  A
// file that cannot be read or parsed is renamed aside before anything reads
// or writes it, and the program goes on as without a file.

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
    // count is the value named countName; a missing count reads as 0.  A
    // count that is negative, not a number or beyond the highest numbered
    // value reads as the numbered values present.  With keep >= 0 at most the
    // keep newest texts are read.
    QList<QByteArray> load(const QString& section, const QString& countName, int keep = -1) const;
    // Replaces the section by the count and the texts, oldest first.
    bool save(const QString& section, const QString& countName,
              const QList<QByteArray>& textsOldestFirst) const;

    // A named on/off option; fallback when the file holds none (or no
    // "true"/"false").
    bool option(const QString& name, bool fallback) const;
    // Writes the option only when the file does not hold this value already;
    // false when it had to be written and could not be.
    bool setOption(const QString& name, bool value) const;
    // A named text option of the same group (native bytes, read back as the
    // same bytes); fallback when the file holds none.
    QByteArray textOption(const QString& name, const QByteArray& fallback) const;
    bool setTextOption(const QString& name, const QByteArray& value) const;

    // What happened to a damaged settings file since the last call, as one
    // line for the status bar; empty when nothing did.  Said once per file.
    static QString takeDamageNotice();

private:
    // False when the file is damaged and could not be moved aside: then it
    // is neither read nor written over.
    bool fileUsable() const;

    QString m_path;
};

} // namespace ui
