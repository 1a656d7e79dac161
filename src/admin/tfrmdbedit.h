#pragma once

#include "imembereditor.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmDBEdit;
}

// The member database editor. It owns the editor connection to the institute
// database; the grid and its handlers come with the administration part.
class TfrmDBEdit : public QDialog, public IMemberEditor
{
    Q_OBJECT

public:
    explicit TfrmDBEdit(QWidget *parent = nullptr);
    ~TfrmDBEdit() override;

    void OpenEditorConnection(const QString &server, const QString &database) override;
    QDialog *EditorDialog() override { return this; }

    QString Server() const { return server_; }
    QString Database() const { return database_; }
    static QString ConnectionName();

private:
    std::unique_ptr<Ui::TfrmDBEdit> ui;
    QString server_;
    QString database_;
};
