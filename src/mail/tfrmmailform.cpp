/*
 * Mails one form at a time on a worker thread while the caller waits in a local event loop, so the
 * window keeps painting. The send methods end in Send, which lets a running worker finish, starts
 * its own and returns the result; SendForm then starts the timer that hides the window. The worker
 * hands its log lines to the GUI thread as queued calls, so worker_, busyDepth_ and the memo are
 * touched on that thread alone and need no lock.
 */
#include "tfrmmailform.h"

#include "siteconfig.h"
#include "ui_tfrmmailform.h"

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <atomic>

namespace Quorvel::Mail {

TfrmMailForm::TfrmMailForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Timer1(new QTimer(this))
    , ui(std::make_unique<Ui::TfrmMailForm>())
{
    ui->setupUi(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMailForm::Timer1Timer);
}

TfrmMailForm::~TfrmMailForm()
{
    // Blocks until the transfer ends. The finished handler can no longer run for this object, so
    // the thread is deleted here.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void TfrmMailForm::SetMailAccount(const QString &name, const QString &password)
{
    account_ = TMailAccount{name, password};
}

bool TfrmMailForm::SendMSForm(const QString &path)
{
    return SendForm(TDepartment::MS(), path);
}

bool TfrmMailForm::SendCHNForm(const QString &path)
{
    return SendForm(TDepartment::CHN(), path);
}

bool TfrmMailForm::SendForm(const TDepartment &department, const QString &path, const TMailAccount &account)
{
    account_ = account;
    return SendForm(department, path);
}

bool TfrmMailForm::SendForm(const TDepartment &department, const QString &path)
{
    const bool sent = Send(department, path);
    Timer1->start();
    return sent;
}

QString TfrmMailForm::Decipher(const QString &enciphered) const
{
    if (enciphered.isEmpty())
        return QString();
    return TCaesarCipher::FromSiteConfig().Decipher(enciphered);
}

void TfrmMailForm::Timer1Timer()
{
    Timer1->stop();
    hide();
}

void TfrmMailForm::AddLogLine(const QString &line)
{
    ui->Memo1->appendPlainText(line);
}

void TfrmMailForm::SetBusyDepth(int depth)
{
    // Nested sends can take the depth through 0, 1, 2, 1, 0; the signal goes out only on the steps
    // 0 to 1 and 1 to 0.
    const bool wasBusy = Busy();
    busyDepth_ = depth;
    if (wasBusy != Busy())
        emit BusyChanged(Busy());
}

void TfrmMailForm::PlaceOverMainWindow()
{
    QWidget *mainWindow = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (mainWindow == this)
        mainWindow = nullptr;
    const QRect area = mainWindow ? mainWindow->frameGeometry()
                                  : (screen() ? screen()->availableGeometry() : QRect());
    // Centre on centre: an area of 1000 x 800 at 0,0 has its centre at 499,399, a window of 400 x
    // 200 at 199,99, so the window moves to 300,300.
    if (area.isValid())
        move(area.center() - rect().center());
}

bool TfrmMailForm::Send(const TDepartment &department, const QString &path)
{
    // A second form issued while one is on its way waits for the first
    // transfer instead of being dropped.
    while (worker_) {
        // The condition is tested again after each wake-up, because another waiting call may have
        // started a new worker first.
        QEventLoop waiting;
        connect(worker_, &QThread::finished, &waiting, &QEventLoop::quit);
        waiting.exec();
    }

    SetBusyDepth(busyDepth_ + 1);
    // A hide still pending from the previous send would otherwise close the window during this
    // one.
    Timer1->stop();
    if (!isVisible())
        PlaceOverMainWindow();
    show();
    raise();
    ui->Memo1->clear();

    TMailSettings settings;
    try {
        settings = TMailSettings::FromSiteConfig();
    } catch (const std::exception &e) {
        AddLogLine(QString::fromUtf8(e.what()));
        AddLogLine(QStringLiteral("Message NOT Sent to ")
                   + (path.isEmpty() ? QStringLiteral(" without Attachment") : QStringLiteral(" with Attachment: ") + path));
        // Each way out has to undo the increment, or Busy would stay true and the main window
        // would refuse to close.
        SetBusyDepth(busyDepth_ - 1);
        return false;
    }

    auto sent = std::make_shared<std::atomic_bool>(false);
    QPointer<TfrmMailForm> self(this);
    // The thread works on a copy, so a later SetMailAccount cannot change the account under it.
    const TMailAccount account = account_;
    worker_ = QThread::create([=] {
        TFormMailer mailer(settings, [self](const QString &line) {
            QMetaObject::invokeMethod(
                qApp, [self, line] { if (self) self->AddLogLine(line); }, Qt::QueuedConnection);
        });
        mailer.SetMailAccount(account.Login, account.Password);
        *sent = mailer.Send(department, path);
    });
    QThread *worker = worker_;
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // Clearing worker_ lets a call waiting at the top of Send go on; the comparison keeps a newer
    // worker from being cleared.
    connect(worker, &QThread::finished, this, [this, worker] {
        if (worker_ == worker)
            worker_ = nullptr;
        worker->deleteLater();
    });
    worker->start();
    loop.exec();
    // Log lines posted by the worker arrive before its end; this keeps them
    // in the memo before the caller goes on.
    QCoreApplication::processEvents();
    SetBusyDepth(busyDepth_ - 1);
    return *sent;
}

} // namespace Quorvel::Mail
