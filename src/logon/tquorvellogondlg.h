#pragma once

#include "tlogonsession.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TQuorvelLogonDlg;
}

namespace Quorvel::Logon {

// Surname and NameID of an internal user, checked through CheckUserMethod
// (the logon session), which also says whether another try is allowed.
class TQuorvelLogonDlg : public QDialog
{
    Q_OBJECT

public:
    using CheckUserFunction = std::function<TLogonSession::TAttempt(const QString &name, const QString &nameID)>;

    explicit TQuorvelLogonDlg(QWidget *parent = nullptr);
    ~TQuorvelLogonDlg() override;

    CheckUserFunction CheckUserMethod;
    // Set on every OK press: whether the practical-course box was checked.
    std::function<void(bool practicalCourse)> PracticalCourseModeChanged;

    QString EnteredNameID() const { return nameID_; }
    QString EnteredName() const { return name_; }
    bool RememberMe() const;
    bool PracticalCourse() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void cbPractCourseClick();
    void OKBtnClick();

    std::unique_ptr<Ui::TQuorvelLogonDlg> ui;
    QString nameID_;
    QString name_;
};

} // namespace Quorvel::Logon
