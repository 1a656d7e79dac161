#pragma once

#include "iformsender.h"
#include "tcaesarcipher.h"
#include "tformmailer.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmMailForm;
}
class QThread;

namespace Quorvel::Mail {

// The small window that shows the log while a form's PDF is mailed to its
// department, and hides itself 2000 ms after the send. The transfer runs on
// a worker thread; SendMSForm and SendCHNForm wait for it in a local event
// loop, so the program keeps repainting and taking input meanwhile.
//
// The main window refuses to close while the busy flag is set.
class TfrmMailForm : public QWidget, public IFormSender
{
    Q_OBJECT
    Q_PROPERTY(bool Busy READ Busy NOTIFY BusyChanged)

public:
    explicit TfrmMailForm(QWidget *parent = nullptr);
    ~TfrmMailForm() override;

    void SetMailAccount(const QString &name, const QString &password);
    bool SendMSForm(const QString &path);
    bool SendCHNForm(const QString &path);
    // Sends to `department` and hides the window 2000 ms later.
    bool SendForm(const TDepartment &department, const QString &path);
    // Sends from `account`, which stays the window's account.
    bool SendForm(const TDepartment &department, const QString &path, const TMailAccount &account) override;

    // The account parameters are stored enciphered; this gives them back in
    // the clear with the key of the site configuration. Empty stays empty;
    // otherwise an unusable key throws MailConfigError.
    QString Decipher(const QString &enciphered) const;

    bool Busy() const override { return busyDepth_ > 0; }
    QTimer *Timer1;

signals:
    void BusyChanged(bool busy);

private slots:
    void Timer1Timer();

private:
    bool Send(const TDepartment &department, const QString &path);
    void AddLogLine(const QString &line);
    void PlaceOverMainWindow();
    void SetBusyDepth(int depth);

    std::unique_ptr<Ui::TfrmMailForm> ui;
    TMailAccount account_;
    int busyDepth_ = 0;
    QThread *worker_ = nullptr;
};

} // namespace Quorvel::Mail
