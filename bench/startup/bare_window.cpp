// The yardstick of the start-up benchmark: a bare Qt window of the main
// window's size, started the same way, that notes when it is shown in the
// window log as the program does (QUORVEL_WINDOW_LOG).
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace {

class ShowLog : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            QFile file(qEnvironmentVariable("QUORVEL_WINDOW_LOG"));
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write(watched->objectName().toUtf8() + '\n');
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.installEventFilter(new ShowLog(&app));
    QWidget window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.resize(673, 936); // the main window's size
    window.show();
    return app.exec();
}
