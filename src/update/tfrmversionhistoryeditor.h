#pragma once

#include "tversionhistory.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmVersionHistoryEditor;
}

namespace Quorvel::Update {

class TVersionCheck;

// Editor for the published version history: add, edit and remove versions.
class TfrmVersionHistoryEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmVersionHistoryEditor(QWidget *parent = nullptr);
    ~TfrmVersionHistoryEditor() override;

    void SetHistory(const TVersionHistory &history);
    TVersionHistory History() const;
    // Empty when every row is acceptable, else what is wrong with the first
    // bad row (and that row is selected).
    QString Validate();

    void accept() override;

    // "Edit Program Versions": edits a copy of the history the last check
    // loaded; after OK the edited history replaces it and is written as
    // "QuorvelVersions.xml" in the local version folder, to be published on
    // the share and the web folder by hand. True when it was saved.
    static bool EditProgramVersions(TVersionCheck &check, QWidget *parent = nullptr);

private:
    void addRow(const TVersionHistoryEntry &entry);
    void addVersion();
    void editVersion();
    void removeVersion();

    std::unique_ptr<Ui::TfrmVersionHistoryEditor> ui;
};

} // namespace Quorvel::Update
