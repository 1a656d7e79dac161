// quorvel-cli form: fills a submission form from a JSON request and writes
// its PDF.
#include "clicommand.h"
#include "formcommand.h"

namespace {

const Quorvel::Cli::CliCommand command("form", Quorvel::Report::FormCommandUsage, Quorvel::Report::RunFormCommand);

} // namespace
