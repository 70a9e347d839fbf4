// Running the compilers and the programs they build, for the suites that compile generated C.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// How a program ran: whether it ended within its time, its exit status (-1 when it crashed or
// did not end) and what it wrote.
struct ProgramRun
{
    bool ended = false;
    int exitCode = -1;
    QByteArray output;

    bool ok() const { return ended && exitCode == 0; }
};

// Whether output gets the program's standard output followed by its standard error, or both
// as they came.
enum class Channels { Separate, Merged };

// Runs program with arguments in dir (the current folder when empty) until it ends, or kills it
// after timeoutMs.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments,
    const QString &dir = QString(), int timeoutMs = 300000, Channels channels = Channels::Separate)
{
    QProcess process;
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    if (channels == Channels::Merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    run.ended = process.waitForFinished(timeoutMs);
    if (!run.ended) {
        process.kill();
        process.waitForFinished();
    }
    run.output = process.readAllStandardOutput() + process.readAllStandardError();
    if (run.ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}
