#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmUpdate;
}

// Shown when a newer major version is published: the program ends after it.
class TfrmUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUpdate(QWidget *parent = nullptr);
    ~TfrmUpdate() override;
    void SetVersions(const QString &oldVersion, const QString &newVersion);

private:
    std::unique_ptr<Ui::TfrmUpdate> ui;
};
