/*
 * Walks the pages of a template inside one painter session on the printer, sets up each sheet
 * before it starts, and leaves the drawing to TReportRenderer.
 */
#include "treportprinter.h"
#include "treportrenderer.h"

#include <QPainter>
#include <QPrinter>

namespace Quorvel::Report {

bool TReportPrinter::Print(const TReportTemplate &report, QPrinter &printer, bool keepPrinterPaper)
{
    if (report.Pages.isEmpty())
        return false;
    printer.setFullPage(true);
    printer.setDocName(report.Title);
    QPainter painter;
    for (qsizetype i = 0; i < report.Pages.size(); ++i) {
        const TReportPage &page = report.Pages[i];
        if (!keepPrinterPaper) {
            // The layout takes effect with the next sheet, so it is set before begin() or
            // newPage(). Its margins are zero because RenderPage adds the page's own.
            QPageLayout layout = page.Layout();
            layout.setMargins(QMarginsF(0, 0, 0, 0));
            layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
            printer.setPageLayout(layout);
        }
        if (i == 0) {
            if (!painter.begin(&printer))
                return false;
        } else if (!printer.newPage()) {
            return false;
        }
        painter.save();
        if (keepPrinterPaper) {
            const QRectF paper = printer.paperRect(QPrinter::Millimeter);
            // A4 on A5 paper: the smaller of 148/210 and 210/297, about 0.705.
            const double scale = qMin(paper.width() / page.Size.width(), paper.height() / page.Size.height());
            painter.scale(scale, scale);
        }
        TReportRenderer::RenderPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

} // namespace Quorvel::Report
