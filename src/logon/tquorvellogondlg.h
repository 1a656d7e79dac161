#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TQuorvelLogonDlg;
}

// Surname and NameID of an internal user, checked by the main window's
// CheckUser through CheckUserMethod, with at most MaxLogonAttempts checks.
class TQuorvelLogonDlg : public QDialog
{
    Q_OBJECT

public:
    using CheckUserFunction = std::function<void(const QString &name, const QString &nameID, bool &valid)>;

    explicit TQuorvelLogonDlg(QWidget *parent = nullptr);
    ~TQuorvelLogonDlg() override;

    CheckUserFunction CheckUserMethod;
    // Set on every OK press: whether the practical-course box was checked.
    std::function<void(bool practicalCourse)> PracticalCourseModeChanged;

    static constexpr int MaxLogonAttempts = 3;
    int LogonAttempts() const { return logonAttempts_; }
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
    bool valid_ = false;
    int logonAttempts_ = 0;
};
