// Helper program of "quorvel-cli form": draws the form with a Gui
// application (fonts need one), without a screen.
#include "formcommand.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));
    return Quorvel::Report::RunFormCommand(QCoreApplication::arguments().mid(1));
}
