// quorvel-cli form: fills a submission form from a JSON request and writes
// its PDF. Drawing text needs a Gui application, which this program does not
// start; then the helper beside it does the work with the same arguments.
#include "clicommand.h"
#include "formcommand.h"
#include "programfolder.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>

namespace {

int runForm(const QStringList &arguments)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Quorvel::Report::RunFormCommand(arguments);
    const QString helper = QDir(Quorvel::ProgramFolder::Path()).filePath(QStringLiteral("quorvel-formrender"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(helper, arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "quorvel-cli form: cannot start %s\n", qUtf8Printable(helper));
        return 2;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return 3;
    return process.exitCode();
}

const Quorvel::Cli::CliCommand command("form", Quorvel::Report::FormCommandUsage, runForm);

} // namespace
