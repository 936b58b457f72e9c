#pragma once
// Locales the tests need (say en_US and de_DE) generated with localedef into
// a folder of the test's own and found through LOCPATH, so that number
// formats can be tested on a machine that lacks them; the machine's own
// locales are never touched.

#include "ProgramRun.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace fixture
{

struct GeneratedLocales {
    QString path;   // for LOCPATH; empty when they could not be made
    QString reason; // why not, for the skip message
};

// names: "de_DE.UTF-8" and the like (language_COUNTRY.UTF-8).
inline GeneratedLocales generateLocales(const QStringList& names)
{
    GeneratedLocales result;
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) {
        result.reason = QStringLiteral("localedef is missing (Debian package locales)");
        return result;
    }
    const QString path = QDir::tempPath() + QStringLiteral("/zelvaran-locales");
    QDir().mkpath(path);
    for (const QString& name : names) {
        if (QFileInfo::exists(path + QLatin1Char('/') + name + QStringLiteral("/LC_NUMERIC")))
            continue;
        const QString source = name.section(QLatin1Char('.'), 0, 0);
        const ProgramRun run =
            runProgram(localedef, {QStringLiteral("-i"), source, QStringLiteral("-f"),
                                   QStringLiteral("UTF-8"), path + QLatin1Char('/') + name});
        // localedef warns about some definitions and still writes the locale.
        if (!QFileInfo::exists(path + QLatin1Char('/') + name + QStringLiteral("/LC_NUMERIC"))) {
            result.reason = QStringLiteral("localedef could not make ") + name +
                            QStringLiteral(": ") + QString::fromLocal8Bit(run.err).trimmed();
            return result;
        }
    }
    result.path = path;
    return result;
}

} // namespace fixture
