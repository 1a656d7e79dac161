#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class THistoryPreview;
}

namespace Quorvel::History {

class TPdfPages;

// Shows a kept PDF page by page, with printing and exporting it again.
class THistoryPreview : public QDialog
{
    Q_OBJECT
public:
    // Throws THistoryError when the PDF cannot be read.
    THistoryPreview(const QString &pdfPath, const QString &fileStem, QWidget *parent = nullptr);
    ~THistoryPreview() override;

    int PageCount() const;

private:
    void showPage(int number);

    std::unique_ptr<Ui::THistoryPreview> ui_;
    std::unique_ptr<TPdfPages> pages_;
    QString pdfPath_;
    QString fileStem_;
};

} // namespace Quorvel::History
