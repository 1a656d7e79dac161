#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmMissingInfo;
}

// Lab phone and e-mail of the logged-on user, asked for when the member
// record lacks them and offered under "Settings" > "Contact Data...".
class TfrmMissingInfo : public QDialog
{
    Q_OBJECT

public:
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

private:
    void btnOKClick();

    std::unique_ptr<Ui::TfrmMissingInfo> ui;
};
