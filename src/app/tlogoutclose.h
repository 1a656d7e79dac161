#pragma once

namespace Quorvel::Forms {
class TfrmSpecFormMain;
}

namespace Quorvel::App {

// What a log-out, kill or Ctrl+C does. Once the main window is in use (its
// start-up has run) it is closed like "Exit", also while a dialog or a
// message box is open over it: the close sequence saves the placement and
// the user settings and ends every event loop, the dialog's as well, and the
// code the dialog returns to stops without asking anything more. Before that
// the start-up ends quietly.
class TLogoutClose
{
public:
    static void Run(Forms::TfrmSpecFormMain &main);
};

} // namespace Quorvel::App
