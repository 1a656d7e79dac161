/*
 * Keeps the sub-commands by name; each CliCommand enters itself on construction.
 */
#include "clicommand.h"

namespace Quorvel::Cli {

namespace {

std::map<QString, const CliCommand *> &table()
{
    // Created on first use, so static commands in other source files can register whatever the
    // initialisation order.
    static std::map<QString, const CliCommand *> commands;
    return commands;
}

} // namespace

CliCommand::CliCommand(const char *name, const char *usage, Run run, Needs needs)
    : Name(QString::fromLatin1(name)), Usage(QString::fromUtf8(usage)), Execute(std::move(run)), Requires(needs)
{
    table()[Name] = this;
}

const std::map<QString, const CliCommand *> &CliCommand::All()
{
    return table();
}

} // namespace Quorvel::Cli
