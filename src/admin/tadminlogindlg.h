#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TAdminLoginDlg;
}

namespace Quorvel::Admin {

// The administrator login dialog ("Admin Login"): user name and password,
// each attempt checked by CheckUserMethod. A refused attempt is said so and
// may be retried, up to MaxAttempts per opening.
class TAdminLoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TAdminLoginDlg(QWidget *parent = nullptr);
    ~TAdminLoginDlg() override;

    std::function<bool(const QString &user, const QString &password)> CheckUserMethod;

    static constexpr int MaxAttempts = 3;
    static constexpr const char *Refusal = "Wrong user name or password!";
    int Attempts() const { return attempts_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OKBtnClick();

    std::unique_ptr<Ui::TAdminLoginDlg> ui;
    int attempts_ = 0;
};

} // namespace Quorvel::Admin
