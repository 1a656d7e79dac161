#pragma once

#include <QStringList>
#include <functional>
#include <map>

namespace Quorvel::Cli {

// One sub-command of quorvel-cli. A command file registers itself with a
// static CliCommand object; `run` gets the arguments after the command name
// and returns the process exit code.
class CliCommand
{
public:
    using Run = std::function<int(const QStringList &arguments)>;

    // What the command needs of the application object: drawing forms needs
    // fonts and so a Gui application; a command that never draws starts
    // faster without one.
    enum class Needs { Fonts, NoFonts };

    CliCommand(const char *name, const char *usage, Run run, Needs needs = Needs::Fonts);

    static const std::map<QString, const CliCommand *> &All();

    const QString Name;
    const QString Usage;
    const Run Execute;
    const Needs Requires;
};

} // namespace Quorvel::Cli
