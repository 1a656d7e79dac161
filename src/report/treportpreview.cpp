/*
 * Runs the modal preview of a prepared report: it shows one page at a time and lets the user zoom,
 * print or export. The page view points straight into the report's prepared pages, and printing
 * and exporting use those same pages, so the output matches what is on screen. Whole-page mode is
 * a lasting state that refits on each resize until the user zooms by hand.
 */
#include "treportpreview.h"
#include "messages.h"
#include "screenfit.h"
#include "texportfolder.h"
#include "tformreport.h"
#include "treportpageview.h"
#include "treportprinter.h"
#include "ui_treportpreview.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>

namespace Quorvel::Report {

namespace {

// Holds the one provider shared by all previews, by default the file dialog. It is returned by
// reference so that SetSaveFileNameProvider can replace it in place.
TReportPreview::SaveFileNameProvider &saveFileNameProvider()
{
    static TReportPreview::SaveFileNameProvider provider = [](QWidget *parent, const QString &proposed) {
        return QFileDialog::getSaveFileName(parent, QObject::tr("Export to PDF"), proposed,
                                            QObject::tr("PDF files (*.pdf)"));
    };
    return provider;
}

constexpr double ZoomStep = 1.25;

} // namespace

TReportPreview::TReportPreview(TFormReport &report, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TReportPreview>()), report_(report)
{
    ui_->setupUi(this);
    setModal(true);
    // Pages prepared earlier are shown as they are; changes made to the template since then do not
    // appear.
    if (!report_.IsPrepared())
        report_.Prepare();
    if (!report_.ReportFileName.isEmpty())
        setWindowTitle(tr("Preview - %1").arg(report_.ReportFileName));

    // The scroll area takes ownership of the view.
    view_ = new TReportPageView;
    ui_->scrollPage->setWidget(view_);
    ui_->scrollPage->setBackgroundRole(QPalette::Dark);

    const int pages = int(report_.PreparedReport().Pages.size());
    // The lower bound of 1 keeps the range valid for a report without pages; showPage then finds
    // nothing to show.
    ui_->sePage->setRange(1, qMax(1, pages));
    ui_->lblPageCount->setText(tr("of %1").arg(pages));
    ui_->sePage->setEnabled(pages > 1);

    connect(ui_->btnWholePage, &QPushButton::clicked, this, &TReportPreview::ZoomWholePage);
    connect(ui_->btnZoomIn, &QPushButton::clicked, this, &TReportPreview::ZoomIn);
    connect(ui_->btnZoomOut, &QPushButton::clicked, this, &TReportPreview::ZoomOut);
    connect(ui_->btnPageSetup, &QPushButton::clicked, this, &TReportPreview::pageSetup);
    connect(ui_->btnPrint, &QPushButton::clicked, this, &TReportPreview::print);
    connect(ui_->btnExport, &QPushButton::clicked, this, &TReportPreview::ExportToPdf);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->sePage, &QSpinBox::valueChanged, this, &TReportPreview::showPage);

    // Called directly, since the spin box sends no signal for the value it already has.
    showPage(1);
}

TReportPreview::~TReportPreview() = default;

// Opens as large as designed where the screen allows, over the window that
// opened it, with the whole page in view once the page area has its size.
void TReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; only the first time sets size and position, so the
    // user's own are kept afterwards.
    if (fitted_)
        return;
    fitted_ = true;
    Quorvel::ScreenFit::FitCentred(*this, size(), parentWidget());
    ZoomWholePage();
}

void TReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (wholePage_)
        ZoomWholePage();
}

// Hands back the former provider so that the caller can restore it.
TReportPreview::SaveFileNameProvider TReportPreview::SetSaveFileNameProvider(SaveFileNameProvider provider)
{
    SaveFileNameProvider previous = saveFileNameProvider();
    saveFileNameProvider() = std::move(provider);
    return previous;
}

void TReportPreview::showPage(int number)
{
    const auto &pages = report_.PreparedReport().Pages;
    // The view keeps this address, so the report must not be prepared again while the page is
    // displayed.
    if (number >= 1 && number <= pages.size())
        view_->SetPage(&pages[number - 1]);
}

double TReportPreview::Zoom() const
{
    return view_->Zoom();
}

void TReportPreview::ZoomWholePage()
{
    wholePage_ = true;
    // The room without scroll bars: at the whole page none are needed.
    const QSize available = ui_->scrollPage->maximumViewportSize() - QSize(4, 4);
    // Measured at zoom 1 and not at the current zoom, so repeated fitting does not build on
    // itself.
    const QSize page = view_->PagePixels(1.0);
    // The mode stays on when there is no room yet, so the next resize tries again.
    if (page.isEmpty() || available.isEmpty())
        return;
    // The tighter direction wins: a page of 794 x 1123 pixels in a room of 800 x 800 gets
    // min(1.008, 0.712), shown as 71 %.
    view_->SetZoom(qMin(double(available.width()) / page.width(), double(available.height()) / page.height()));
    updateZoomLabel();
}

void TReportPreview::ZoomIn()
{
    // Leaving whole-page mode keeps the next resize from undoing the chosen zoom.
    wholePage_ = false;
    view_->SetZoom(view_->Zoom() * ZoomStep);
    updateZoomLabel();
}

void TReportPreview::ZoomOut()
{
    wholePage_ = false;
    view_->SetZoom(view_->Zoom() / ZoomStep);
    updateZoomLabel();
}

void TReportPreview::updateZoomLabel()
{
    // Reads the zoom back from the view, which limits it to 0.1 to 8.0; zooming in at the upper
    // limit still shows 800 %.
    ui_->lblZoom->setText(QStringLiteral("%1 %").arg(qRound(view_->Zoom() * 100)));
}

void TReportPreview::pageSetup()
{
    // The printer is created on first use and then kept, so a page setup made here carries over to
    // print().
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        paperChosen_ = true;
}

void TReportPreview::print()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution); // the system's default printer
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintTo(*printer_))
        Messages::Show(tr("Error"), tr("The form could not be printed."), MessageKind::Error);
}

bool TReportPreview::PrintTo(QPrinter &printer)
{
    const bool printed = TReportPrinter::Print(report_.PreparedReport(), printer, paperChosen_);
    // Only a successful print marks the report as printed, whereas an export marks it as soon as
    // it begins.
    if (printed)
        report_.AfterPrintReport();
    return printed;
}

bool TReportPreview::ExportToPdf()
{
    // Named like the form everywhere else (history, mail): its file stem.
    QString proposed = report_.ReportFileName.isEmpty() ? report_.Pdf.FileName : report_.ReportFileName;
    // The ending is tested without regard to case, so "Form.PDF" stays as it is and "Form" becomes
    // "Form.pdf".
    if (!proposed.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        proposed += QStringLiteral(".pdf");
    TExportFolder folder;
    const QString path = saveFileNameProvider()(this, folder.Proposed(proposed));
    // An empty path means the user cancelled; the report is then not marked as exported.
    if (path.isEmpty())
        return false;
    // This also runs as a button's slot, so the exception is turned into a message here and does
    // not pass into Qt's event handling.
    try {
        report_.ExportPdf(path);
    } catch (const std::exception &e) {
        Messages::Show(tr("Error"), QString::fromUtf8(e.what()), MessageKind::Error);
        return false;
    }
    // The folder is remembered only after the file was written, so a failed target is not
    // recorded.
    folder.Remember(path);
    return true;
}

} // namespace Quorvel::Report
