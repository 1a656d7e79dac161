#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmCoworker;
}

// Entry of a new coworker; the NameID generation and the member search come
// with the administration part.
class TfrmCoworker : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCoworker(QWidget *parent = nullptr);
    ~TfrmCoworker() override;

private:
    std::unique_ptr<Ui::TfrmCoworker> ui;
};
