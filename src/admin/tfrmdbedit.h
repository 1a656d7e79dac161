#pragma once

#include "tdbeditdata.h"
#include "tmembertable.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QTableView;
namespace Ui {
class TfrmDBEdit;
}

namespace Quorvel::Admin {

class TfrmCoworker;
class TMemberGridDelegate;

// The member database editor ("Edit MS-User List"). It owns the editor's
// side of the database (its connection and the usage counters) for the whole
// run; administrators filter, sort and edit the members here and add new
// ones through the new-coworker window.
class TfrmDBEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDBEdit(QWidget *parent = nullptr);
    ~TfrmDBEdit() override;

    // Points the editor account at the server and database of the settings.
    void OpenEditorConnection(const QString &server, const QString &database);

    Db::TDBEditData &Data() { return data_; }
    Quorvel::Admin::TMemberTable &Members() { return members_; }
    void SetCoworkerDialog(TfrmCoworker *dialog);

    // Handlers.
    void FormShow();
    void btnAllGroupsClick();
    void cbGroupSelectChange();
    void JvDBGrid1TitleClick(int column);
    QStringList JvDBComboBox1Enter();
    void JvDBComboBox1Exit();
    bool JvDBMaskEdit1AcceptNewValue(const QString &value);
    void btnNewCoworkerClick();
    // Posts a row still being edited; false (the window stays open) when
    // that fails.
    bool FormClose();

    // Posts the row being edited; on failure shows the server's message and
    // returns false (the row stays in edit state).
    bool PostPending();
    const QString &SortField() const { return sortField_; }
    QTableView *Grid() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setGroupQuery(const QStringList &sql);
    void showMembers(const std::function<void()> &select);
    void setSortIndicator(int column, Quorvel::Admin::TMemberTable::SortOrder order);
    void loadCounters();
    void fillIDCodes();
    void fitColumns();
    void currentRowChanged(const QModelIndex &current);
    void navigate(int button);
    void showError(const QString &text);
    // A cell editor still open hands its text to the row (or drops it).
    void closeCellEditor(bool keepText);

    std::unique_ptr<Ui::TfrmDBEdit> ui;
    Db::TDBEditData data_;
    Quorvel::Admin::TMemberTable members_;
    TMemberGridDelegate *delegate_ = nullptr;
    QPointer<TfrmCoworker> coworker_;
    QString sortField_ = QStringLiteral("SURNAME");
    int gridSortColumn_ = -1;
    Quorvel::Admin::TMemberTable::SortOrder gridSortOrder_ = Quorvel::Admin::TMemberTable::SortOrder::None;
    bool postJustFailed_ = false;
};

} // namespace Quorvel::Admin
