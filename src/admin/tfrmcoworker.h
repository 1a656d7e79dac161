#pragma once

#include "tnewcoworker.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmCoworker;
}
namespace Quorvel::Db {
class TQuorvelDM;
}

namespace Quorvel::Admin {

class TQuerySnapshotModel;

// Entry of a new coworker ("Corworker"): name, contact data and group, a
// NameID proposed or checked against the members, and the members with a
// similar surname, so that a duplicate is noticed. It works on the database
// module's connection; the member editor appends the confirmed member.
class TfrmCoworker : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCoworker(QWidget *parent = nullptr);
    ~TfrmCoworker() override;

    void SetDatabaseModule(Db::TQuorvelDM *module);

    // Handed in by the member editor before the window is shown.
    QString ServerName;
    QString DatabaseName;
    // Handed out by "Create New Coworker in Database".
    const Quorvel::Admin::TNewCoworker &NewCoworker() const { return coworker_; }

    void FormShow();
    void edNachnameChange();
    void btnFindNameIDClick();
    void btnCheckNameIDClick();
    void btnNeuClick();

    // The year followed by "0000".
    static QString StartDateText(int year);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void surnameSearch();
    bool nameIDFree(const QString &nameID);
    void showError(const QString &text);

    std::unique_ptr<Ui::TfrmCoworker> ui;
    Db::TQuorvelDM *module_ = nullptr;
    Quorvel::Admin::TQuerySnapshotModel *members_ = nullptr;
    Quorvel::Admin::TNewCoworker coworker_;
    bool moduleWasConnected_ = false;
};

} // namespace Quorvel::Admin
