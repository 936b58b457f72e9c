#pragma once
// Runs a program of the build (or any other) as a child process and keeps its
// exit status and output, for the tests of the command lines and the install.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace fixture {

struct ProgramRun {
    int status = -1; // -1: did not start, crashed or did not end in time
    QByteArray out, err;
};

// A program of build/bin.
inline QString builtProgram(const QString& name)
{
    return qEnvironmentVariable("ZELVARAN_BIN_DIR") + QLatin1Char('/') + name;
}

// env entries "NAME=value" are set and "NAME" alone removed, beside the test's
// own environment; workDir, when given, is the child's working folder.
inline ProgramRun runProgram(const QString& program, const QStringList& args, const QStringList& env = {},
                             const QString& workDir = {}, int timeoutMs = 300000)
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : env) {
            if (kv.contains(QLatin1Char('=')))
                e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
            else
                e.remove(kv);
        }
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        r.err = p.readAllStandardError();
        return r;
    }
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace fixture
