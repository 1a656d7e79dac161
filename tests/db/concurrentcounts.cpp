/*
 * Starts every client process before waiting for any, so that their counts overlap, then collects
 * them in the order they were started. Each client's summary line is parsed from its standard
 * output and folded into one Round: counts are added up, and the longest count is the maximum. A
 * client that times out, crashes, exits with an error or prints no summary leaves a line in
 * failures and does not stop the round.
 */
#include "concurrentcounts.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <vector>

ConcurrentCounts::Round ConcurrentCounts::Run(const QString &bumper, const QString &database, const QString &kind,
                                              int clients, int countsEach, const QString &formKey)
{
    Round round;
    QStringList arguments{database, kind, QString::number(countsEach)};
    if (!formKey.isEmpty())
        arguments << formKey;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < clients; ++i) {
        auto process = std::make_unique<QProcess>();
        process->start(bumper, arguments);
        processes.push_back(std::move(process));
    }
    static const QRegularExpression summary(QStringLiteral("^counted=(\\d+) longest_ms=(\\d+)$"),
                                            QRegularExpression::MultilineOption);
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess &process = *processes[i];
        const bool finished = process.waitForFinished(300000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        const QRegularExpressionMatch match = summary.match(out);
        // A client that exits with 1 still prints its summary, so one that fails after 3 counts
        // adds 3 here and a failure line below.
        if (match.hasMatch()) {
            round.counted += match.captured(1).toInt();
            round.longestMs = std::max(round.longestMs, match.captured(2).toLongLong());
        }
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !match.hasMatch())
            round.failures << QStringLiteral("client %1: %2 (exit %3) %4")
                                  .arg(i + 1)
                                  .arg(finished ? QStringLiteral("ended") : QStringLiteral("did not end"))
                                  .arg(process.exitCode())
                                  .arg(err);
    }
    round.elapsedMs = timer.elapsed();
    return round;
}
