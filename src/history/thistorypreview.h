#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class THistoryPreview;
}

namespace Quorvel::History {

class TPdfPages;

// Shows a kept PDF page by page, each page whole, with printing and
// exporting it again.
class THistoryPreview : public QDialog
{
    Q_OBJECT
public:
    // Throws THistoryError when the PDF cannot be read.
    THistoryPreview(const QString &pdfPath, const QString &fileStem, QWidget *parent = nullptr);
    ~THistoryPreview() override;

    int PageCount() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int number);
    // The page drawn as large as the page area shows it whole.
    void showWholePage();

    std::unique_ptr<Ui::THistoryPreview> ui_;
    std::unique_ptr<TPdfPages> pages_;
    QString pdfPath_;
    QString fileStem_;
    int page_ = 1;
    QSize pageAtScreenDpi_;
    bool fitted_ = false;
};

} // namespace Quorvel::History
