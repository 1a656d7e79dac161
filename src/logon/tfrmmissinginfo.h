#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmMissingInfo;
}

namespace Quorvel::Logon {

// Lab phone and e-mail of the logged-on user, asked for when the member
// record lacks them and offered under "Settings" > "Contact Data...".
class TfrmMissingInfo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PhoneLength = 5; // digits the user may type
    static constexpr int MailLength = 30;

    explicit TfrmMissingInfo(QWidget *parent = nullptr);
    ~TfrmMissingInfo() override;

    QString OriginalEMail;
    QString OriginalPhone;
    bool ContactChanged = false;

    QString EMail() const;
    QString Phone() const;
    void SetValues(const QString &email, const QString &phone);
    void SetCancelVisible(bool visible);
    void SetAskSupervisor(bool visible);

public slots:
    // Escape works like the cancel button while it is shown, and does nothing
    // while it is hidden.
    void reject() override;

private:
    void btnOKClick();
    bool closingByCancel_ = false;

    std::unique_ptr<Ui::TfrmMissingInfo> ui;
};

} // namespace Quorvel::Logon
