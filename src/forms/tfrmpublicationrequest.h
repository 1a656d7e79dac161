#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmPublicationRequest;
}

namespace Quorvel::Forms {

// Asks how a compound with an accurate-mass request is classified.
class TfrmPublicationRequest : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPublicationRequest(QWidget *parent = nullptr);
    ~TfrmPublicationRequest() override;
    // 0..2, -1 while nothing is chosen.
    int ItemIndex() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void RadioGroup1Click();
    std::unique_ptr<Ui::TfrmPublicationRequest> ui;
};

} // namespace Quorvel::Forms
