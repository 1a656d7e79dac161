#include "orderlystop.h"
#include "pendingstop.h"
#include "runtimefolder.h"
#include "tappobjects.h"
#include "tintakestart.h"
#include "tfrm_start.h"
#include "tfrmspecformmain.h"
#include "tlogoutclose.h"
#include "tquorvelapplication.h"
#include "tterminationhandler.h"

#include <QApplication>
#include <QSessionManager>

using Quorvel::App::TAppObjects;
using Quorvel::App::TIntakeStart;
using Quorvel::App::TLogoutClose;
using Quorvel::App::TQuorvelApplication;
using Quorvel::App::TTerminationHandler;
using Quorvel::Forms::TfrmSpecFormMain;

int main(int argc, char *argv[])
{
    TTerminationHandler::BlockSignals();
    Quorvel::EnsureRuntimeFolder();
    TQuorvelApplication app(argc, argv);
    TQuorvelApplication::InstallMessageBoxHandler();
    app.InstallWindowLog();
    if (QCoreApplication::arguments().value(1) == u"intake")
        return TIntakeStart::Run();
    // The program ends through the close sequence or an orderly stop, not
    // when a message box closes while no other window is visible.
    app.setQuitOnLastWindowClosed(false);

    int exitCode = 0;
    try {
        TAppObjects objects;
        TAppObjects::Options options;
        options.Parameters = QCoreApplication::arguments().mid(1);
        objects.Create(options);
        QObject::connect(objects.frmSpecFormMain.get(), &TfrmSpecFormMain::ProcessEndRequested, &app,
                         [] { QCoreApplication::exit(Quorvel::OrderlyStop::ExitCode); });
        // Log-out and kill close the main window like "Exit" when it is in use,
        // else they end the start-up quietly; so does the session manager's log-out.
        TTerminationHandler termination([&objects] { TLogoutClose::Run(*objects.frmSpecFormMain); });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                         [&objects](QSessionManager &) { TLogoutClose::Run(*objects.frmSpecFormMain); });
        objects.frm_Start->show();
        // A stop during the first show happened before the loop could end.
        if (!Quorvel::PendingStop::IsSet())
            exitCode = app.exec();
        if (Quorvel::PendingStop::IsSet())
            exitCode = Quorvel::OrderlyStop::ExitCode;
    } catch (const Quorvel::OrderlyStopRequest &) {
        exitCode = Quorvel::OrderlyStop::ExitCode;
    } catch (const std::exception &e) {
        TQuorvelApplication::ShowException(QString::fromUtf8(e.what()));
        exitCode = 0;
    } catch (...) {
        TQuorvelApplication::ShowException(QString());
        exitCode = 0;
    }
    return exitCode;
}
