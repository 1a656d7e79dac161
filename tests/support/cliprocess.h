#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>

// Runs quorvel-cli (or a copy of it) as a separate process, as an
// administrator or a script would.
namespace TestSupport {

struct CliRun {
    int exitCode = -1; // -1 when the program crashed or did not finish
    QByteArray out;
    QByteArray err;
};

inline QString CliPath()
{
    return QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath(QStringLiteral("quorvel-cli"));
}

inline CliRun RunProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                         int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline CliRun RunCli(const QStringList &arguments, const QByteArray &input = {})
{
    return RunProgram(CliPath(), arguments, input);
}

} // namespace TestSupport
