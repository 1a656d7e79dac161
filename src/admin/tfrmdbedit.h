#pragma once

#include "imembereditor.h"
#include "tdbeditdata.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmDBEdit;
}

// The member database editor. It owns the editor's side of the database (its
// connection and the usage counters) for the whole run; the grid and its
// handlers come with the administration part.
class TfrmDBEdit : public QDialog, public IMemberEditor
{
    Q_OBJECT

public:
    explicit TfrmDBEdit(QWidget *parent = nullptr);
    ~TfrmDBEdit() override;

    void OpenEditorConnection(const QString &server, const QString &database) override;
    QDialog *EditorDialog() override { return this; }

    Quorvel::TDBEditData &Data() { return data_; }

private:
    std::unique_ptr<Ui::TfrmDBEdit> ui;
    Quorvel::TDBEditData data_;
};
