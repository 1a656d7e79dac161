// quorvel-cli check-template: lists a template's objects and the objects of
// its form that it lacks (exit code 1 when any is missing).
#include "clicommand.h"
#include "formcommand.h"

namespace {

const Quorvel::Cli::CliCommand command("check-template", Quorvel::Report::CheckTemplateCommandUsage,
                                       Quorvel::Report::RunCheckTemplateCommand);

} // namespace
