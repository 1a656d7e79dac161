#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmGCPrep;
}

namespace Quorvel::Forms {

// Reminder of the column filtration before GC/MS; keeps its box between showings.
class TfrmGCPrep : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGCPrep(QWidget *parent = nullptr);
    ~TfrmGCPrep() override;
    void SetPreparationPage(const QString &url);
    void reject() override;

private:
    void cbUnderstandClick();
    std::unique_ptr<Ui::TfrmGCPrep> ui;
};

} // namespace Quorvel::Forms
