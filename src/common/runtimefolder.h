#pragma once

namespace Quorvel {

// Qt keeps per-user runtime files in XDG_RUNTIME_DIR. Where the session sets
// none (a terminal without a login session, cron, CI), a private folder in the
// temp folder takes its place instead of Qt's warning on every start. Call
// before the application object is created.
void EnsureRuntimeFolder();

} // namespace Quorvel
