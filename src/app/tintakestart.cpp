/*
 * Runs the intake window as a program of its own and returns the exit code. The list, the form and
 * the window are built first, then the stored folder is watched again and the event loop runs
 * until the last window closes. An exception during any of this is shown as an error and gives
 * exit code 1.
 */
#include "tintakestart.h"

#include "messages.h"
#include "siteconfig.h"
#include "tformintake.h"
#include "tinifile.h"
#include "tintakelist.h"
#include "tintakewindow.h"
#include "tterminationhandler.h"

#include <QApplication>

namespace Quorvel::App {

using namespace Quorvel::Intake;

namespace {
const QString Section = QStringLiteral("Intake");
const QString FolderKey = QStringLiteral("WatchFolder");
}

int TIntakeStart::Run()
{
    try {
        TIntakeList list(TIntakeList::DefaultFile());
        const TFormIntake intake(TDepartmentPages::FromSiteConfig(Quorvel::SiteConfig::Instance()));
        TIntakeWindow window(list, intake);
        Quorvel::TIniFile settings(Quorvel::TIniFile::UserSettingsFile());
        window.WatchFolder(settings.ReadString(Section, FolderKey));
        // Connected after the stored folder has been handed over, so restoring it does not write
        // it back.
        QObject::connect(&window, &TIntakeWindow::FolderWatched, &window, [&settings](const QString &folder) {
            try {
                settings.WriteString(Section, FolderKey, folder);
            } catch (const std::exception &) {
                // Only the next start's convenience is lost.
            }
        });
        // Declared after the window and so destroyed before it: the callback holds the window by
        // reference.
        TTerminationHandler termination([&window] { window.close(); });
        QApplication::setQuitOnLastWindowClosed(true);
        window.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        Quorvel::Messages::Show(QStringLiteral("Error"), QString::fromUtf8(e.what()), Quorvel::MessageKind::Error);
        return 1;
    }
}

} // namespace Quorvel::App
