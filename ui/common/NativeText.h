#pragma once
// File names and paths are bytes and need not be valid UTF-8.  What is shown
// is decoded (invalid bytes as U+FFFD); the bytes travel behind the text.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace ui {

inline QString displayText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline QString displayText(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

inline QByteArray nativeBytes(const QString& text) { return text.toUtf8(); }
inline std::string nativeString(const QByteArray& bytes) { return bytes.toStdString(); }
inline QByteArray toByteArray(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace ui
