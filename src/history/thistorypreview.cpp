/*
 * Shows one page at a time, scaled to fit the page area. showPage renders the page once to learn
 * its size, and showWholePage renders it again at the scale that fits, also after a resize and at
 * the first show. Printing and exporting work on the PDF file itself, not on the drawn image.
 */
#include "thistorypreview.h"

#include "screenfit.h"
#include "thistoryactions.h"
#include "tpdfpages.h"
#include "ui_thistorypreview.h"

#include <QPixmap>
#include <QResizeEvent>
#include <QShowEvent>

namespace Quorvel::History {

namespace {
constexpr double ScreenDpi = 96.0;
}

THistoryPreview::THistoryPreview(const QString &pdfPath, const QString &fileStem, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::THistoryPreview>()), pages_(std::make_unique<TPdfPages>(pdfPath)),
      pdfPath_(pdfPath), fileStem_(fileStem)
{
    ui_->setupUi(this);
    setModal(true);
    setWindowTitle(tr("Preview - %1").arg(fileStem));
    // The box counts from 1, the renderer from 0. A document without pages still gets the valid
    // range 1 to 1.
    ui_->sePage->setRange(1, qMax(1, pages_->Count()));
    ui_->sePage->setEnabled(pages_->Count() > 1);
    ui_->lblPageCount->setText(tr("of %1").arg(pages_->Count()));
    connect(ui_->sePage, &QSpinBox::valueChanged, this, &THistoryPreview::showPage);
    connect(ui_->btnPrint, &QPushButton::clicked, this, [this] { THistoryActions::Print(this, pdfPath_); });
    connect(ui_->btnExport, &QPushButton::clicked, this, [this] { THistoryActions::Export(this, pdfPath_, fileStem_); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The box got its range before it was connected, so the first page is drawn by hand.
    showPage(1);
}

THistoryPreview::~THistoryPreview() = default;

int THistoryPreview::PageCount() const
{
    return pages_->Count();
}

// Opens as large as designed where the screen allows, over the window that
// opened it.
void THistoryPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (fitted_)
        return;
    // Just the first show fits the window; later ones keep the user's size.
    fitted_ = true;
    Quorvel::ScreenFit::FitCentred(*this, size(), parentWidget());
    showWholePage();
}

void THistoryPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    showWholePage();
}

void THistoryPreview::showPage(int number)
{
    page_ = number;
    pageAtScreenDpi_ = pages_->Render(page_ - 1, ScreenDpi).size();
    showWholePage();
}

void THistoryPreview::showWholePage()
{
    // The room without scroll bars, less the frame of the page area.
    const QSize room = ui_->scrollPage->maximumViewportSize() - QSize(4, 4);
    // Without a page size the scale would divide by zero.
    if (pageAtScreenDpi_.isEmpty() || room.isEmpty())
        return;
    // The smaller ratio wins: a page of 794 x 1123 in a room of 600 x 800 gives 0.756 and 0.712,
    // so it is drawn at 0.712, about 68 dpi.
    const double scale = qMin(double(room.width()) / pageAtScreenDpi_.width(),
                              double(room.height()) / pageAtScreenDpi_.height());
    // Rendering anew instead of stretching an image keeps the text sharp.
    ui_->lblImage->setPixmap(QPixmap::fromImage(pages_->Render(page_ - 1, ScreenDpi * scale)));
}

} // namespace Quorvel::History
