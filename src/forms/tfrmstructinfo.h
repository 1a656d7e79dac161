#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmStructInfo;
}

namespace Quorvel::Forms {

// The structural-information request: consultation acknowledged and the m/z
// value of the ion to fragment.
class TfrmStructInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmStructInfo(QWidget *parent = nullptr);
    ~TfrmStructInfo() override;
    QString MzText() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void cbUnderstandClick();
    void mzValueChange();
    void updateOk();
    std::unique_ptr<Ui::TfrmStructInfo> ui;
};

} // namespace Quorvel::Forms
