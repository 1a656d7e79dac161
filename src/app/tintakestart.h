#pragma once

namespace Quorvel::App {

// `quorvel intake`: the department's intake window alone, without database
// server, logon or main window. The watched folder is remembered in the
// user's settings file.
class TIntakeStart
{
public:
    // Runs the window until it is closed (or the session ends); the exit code.
    static int Run();
};

} // namespace Quorvel::App
