#include "HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace ui
{

namespace
{

const QString kOptionsGroup = QStringLiteral("Options");

// Notices not yet taken by the window, and the damaged files that could not
// be moved aside (said once).
QStringList& pendingNotices()
{
    static QStringList notices;
    return notices;
}

QSet<QString>& stuckFiles()
{
    static QSet<QString> files;
    return files;
}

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

// The numbered values of the current group ("1", "2", ...; no sign, no
// leading zero), ascending.
QList<int> numberedKeys(const QSettings& settings)
{
    QList<int> numbers;
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        bool ok = false;
        const int k = key.toInt(&ok);
        if (ok && k >= 1 && QString::number(k) == key)
            numbers.append(k);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The new name of a damaged file: beside it, not replacing anything.
bool moveAside(const QString& path, QString& keptAs)
{
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = path + QStringLiteral(".damaged") +
                                  (n == 1 ? QString() : QLatin1Char('-') + QString::number(n));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        if (QFile::rename(path, candidate)) {
            keptAs = candidate;
            return true;
        }
        if (!QFileInfo::exists(candidate))
            return false; // the folder does not let us rename
    }
    return false;
}

QSettings::Status fileStatus(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    // Sections are parsed when first read: read them all.
    settings.allKeys();
    return settings.status();
}

} // namespace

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

QString HistoryStore::takeDamageNotice()
{
    const QString notice = pendingNotices().join(QLatin1Char(' '));
    pendingNotices().clear();
    return notice;
}

bool HistoryStore::fileUsable() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return true;
    // A folder or anything else in the file's place cannot be read either.
    if (info.isFile() && fileStatus(m_path) == QSettings::NoError) {
        stuckFiles().remove(m_path);
        return true;
    }
    QString keptAs;
    if (moveAside(m_path, keptAs)) {
        stuckFiles().remove(m_path);
        pendingNotices().append(
            QStringLiteral("The settings file could not be read; it was kept as \"%1\" and the "
                           "histories start empty.")
                .arg(QDir::toNativeSeparators(keptAs)));
        return true;
    }
    if (!stuckFiles().contains(m_path)) {
        stuckFiles().insert(m_path);
        pendingNotices().append(QStringLiteral("The settings file could not be read; the "
                                               "histories start empty and are not saved."));
    }
    return false;
}

QList<QByteArray> HistoryStore::load(const QString& section, const QString& countName,
                                     int keep) const
{
    if (!fileUsable())
        return {};
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(section);
    if (!settings.contains(countName))
        return {};
    const QList<int> present = numberedKeys(settings);
    const int highest = present.isEmpty() ? 0 : present.last();
    bool ok = false;
    const qlonglong count = settings.value(countName).toString().trimmed().toLongLong(&ok);
    // A stored count up to the highest value present is read as stored;
    // any other is damaged and the values present are read instead.
    const qlonglong last = (ok && count >= 0 && count <= highest) ? count : highest;

    QList<QByteArray> newestFirst;
    for (qsizetype i = present.size() - 1; i >= 0; --i) {
        if (keep >= 0 && newestFirst.size() >= keep)
            break;
        if (present[i] > last)
            continue;
        const QByteArray text = textOf(settings.value(QString::number(present[i])));
        if (!text.isEmpty())
            newestFirst.append(text);
    }
    settings.endGroup();
    return QList<QByteArray>(newestFirst.rbegin(), newestFirst.rend());
}

bool HistoryStore::save(const QString& section, const QString& countName,
                        const QList<QByteArray>& textsOldestFirst) const
{
    if (!fileUsable())
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    QSettings settings(m_path, QSettings::IniFormat);
    // Written as a new file renamed over the old one, never in place.
    settings.setAtomicSyncRequired(true);
    settings.remove(section);
    settings.beginGroup(section);
    settings.setValue(countName, QString::number(textsOldestFirst.size()));
    for (qsizetype k = 0; k < textsOldestFirst.size(); ++k)
        settings.setValue(QString::number(k + 1), storedValue(textsOldestFirst[k]));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

namespace
{

// The option's value in the file: 1 true, 0 false, -1 none.
int storedOption(const QSettings& settings, const QString& key)
{
    const QString text = settings.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return 1;
    if (text == QLatin1String("false"))
        return 0;
    return -1;
}

} // namespace

bool HistoryStore::option(const QString& name, bool fallback) const
{
    if (!fileUsable())
        return fallback;
    const QSettings settings(m_path, QSettings::IniFormat);
    const int stored = storedOption(settings, kOptionsGroup + QLatin1Char('/') + name);
    return stored < 0 ? fallback : stored == 1;
}

bool HistoryStore::setOption(const QString& name, bool value) const
{
    if (!fileUsable())
        return false;
    const QString key = kOptionsGroup + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(m_path).path());
    QSettings settings(m_path, QSettings::IniFormat);
    if (storedOption(settings, key) == int(value))
        return true;
    settings.setAtomicSyncRequired(true);
    settings.setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QByteArray HistoryStore::textOption(const QString& name, const QByteArray& fallback) const
{
    if (!fileUsable())
        return fallback;
    const QSettings settings(m_path, QSettings::IniFormat);
    const QString key = kOptionsGroup + QLatin1Char('/') + name;
    return settings.contains(key) ? textOf(settings.value(key)) : fallback;
}

bool HistoryStore::setTextOption(const QString& name, const QByteArray& value) const
{
    if (!fileUsable())
        return false;
    const QString key = kOptionsGroup + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(m_path).path());
    QSettings settings(m_path, QSettings::IniFormat);
    if (settings.contains(key) && textOf(settings.value(key)) == value)
        return true;
    settings.setAtomicSyncRequired(true);
    settings.setValue(key, storedValue(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace ui
