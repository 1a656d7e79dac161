/*
 * Runs one subcommand: the first argument is looked up in the table of CliCommand::All, and the
 * rest go to that command's Execute. The same table is consulted once before the application
 * object exists, because the kind of application depends on the command. The exit code is the
 * command's own, 2 for wrong usage, or 1 for an exception.
 */
#include "clicommand.h"
#include "orderlystop.h"
#include "runtimefolder.h"
#include "siteconfig.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>

using Quorvel::Cli::CliCommand;

namespace {

int usage(FILE *out)
{
    std::fprintf(out, "usage: quorvel-cli COMMAND [OPTIONS]\n\ncommands:\n");
    for (const auto &[name, command] : CliCommand::All())
        std::fprintf(out, "  %s\n", qUtf8Printable(command->Usage));
    // Help that was asked for goes to stdout and succeeds; after a usage error it is 2.
    return out == stdout ? 0 : 2;
}

// Anything but a known command that never draws gets the Gui application.
bool needsFonts(int argc, char *argv[])
{
    if (argc < 2)
        return true;
    const auto found = CliCommand::All().find(QString::fromLocal8Bit(argv[1]));
    return found == CliCommand::All().end() || found->second->Requires == CliCommand::Needs::Fonts;
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided from the raw argv, as QCoreApplication::arguments needs an application object first.
    // The platform must also be set before QGuiApplication is constructed.
    const bool fonts = needsFonts(argc, argv);
    // Forms are drawn with fonts, which need a Gui application; no screen is
    // needed for that.
    if (fonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Quorvel::EnsureRuntimeFolder();
    const std::unique_ptr<QCoreApplication> app =
        fonts ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage(stderr);
    const QString name = arguments.takeFirst();
    if (name == u"--help" || name == u"-h" || name == u"help")
        return usage(stdout);
    const auto found = CliCommand::All().find(name);
    if (found == CliCommand::All().end()) {
        std::fprintf(stderr, "quorvel-cli: unknown command '%s'\n", qUtf8Printable(name));
        return usage(stderr);
    }
    // OrderlyStopRequest derives from std::exception, so its handler has to come first, or an
    // orderly stop would end with 1.
    try {
        return found->second->Execute(arguments);
    } catch (const Quorvel::OrderlyStopRequest &) {
        return Quorvel::OrderlyStop::ExitCode;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvel-cli %s: %s\n", qUtf8Printable(name), e.what());
        return 1;
    }
}
