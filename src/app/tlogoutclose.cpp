#include "tlogoutclose.h"

#include "orderlystop.h"
#include "pendingstop.h"
#include "tfrmspecformmain.h"

#include <QApplication>

namespace Quorvel::App {

void TLogoutClose::Run(Forms::TfrmSpecFormMain &main)
{
    const Quorvel::OrderlyStopRequest quietStop{QString(), QString()};
    if (!main.InUse()) {
        Quorvel::PendingStop::Set(quietStop);
        QCoreApplication::exit(Quorvel::OrderlyStop::ExitCode);
        return;
    }
    // Whatever the open dialog or message box returns to must not go on.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        Quorvel::PendingStop::Set(quietStop);
    main.close();
}

} // namespace Quorvel::App
