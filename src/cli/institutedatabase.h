#pragma once

namespace Quorvel::Db {
class TQuorvelDM;
}

namespace Quorvel::Cli {

// Opens the institute database of the site configuration for `command`.
// When that fails it says, after the driver's message, which site
// configuration was read (or where none was found) and which [Database] keys
// the connection lacked.
bool ConnectInstitute(Db::TQuorvelDM &database, const char *command);

} // namespace Quorvel::Cli
