#include "HistoryStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace ui
{

HistoryStore::HistoryStore(const QString& key) : m_path(filePathFor(key)) {}

QString HistoryStore::filePathFor(const QString& key)
{
    QString name = key;
    // The key names a file in our folder; a separator must not lead elsewhere.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Zelvaran/") + name + QStringLiteral(".ini");
}

namespace
{

// A text that is valid UTF-8 is stored as a plain string (readable in the
// file); any other bytes as a byte array, so that they read back unchanged.
QVariant storedValue(const QByteArray& text)
{
    const QString decoded = QString::fromUtf8(text);
    if (decoded.toUtf8() == text)
        return decoded;
    return text;
}

QByteArray textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

} // namespace

QList<QByteArray> HistoryStore::load(const QString& section, const QString& countName) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(section);
    bool ok = false;
    int count = settings.value(countName).toString().trimmed().toInt(&ok);
    if (!ok)
        count = 0;
    QList<QByteArray> texts;
    for (int k = 1; k <= count; ++k) {
        const QByteArray text = textOf(settings.value(QString::number(k)));
        if (!text.isEmpty())
            texts.append(text);
    }
    settings.endGroup();
    return texts;
}

bool HistoryStore::save(const QString& section, const QString& countName,
                        const QList<QByteArray>& textsOldestFirst) const
{
    QDir().mkpath(m_path.left(m_path.lastIndexOf(QLatin1Char('/'))));
    QSettings settings(m_path, QSettings::IniFormat);
    settings.remove(section);
    settings.beginGroup(section);
    settings.setValue(countName, QString::number(textsOldestFirst.size()));
    for (qsizetype k = 0; k < textsOldestFirst.size(); ++k)
        settings.setValue(QString::number(k + 1), storedValue(textsOldestFirst[k]));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace ui
