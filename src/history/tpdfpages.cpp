/*
 * Loads a PDF through Poppler and turns its pages into images, which serve both the display and
 * the printer.
 */
#include "tpdfpages.h"

#include "thistorystore.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <poppler-qt6.h>

namespace Quorvel::History {

TPdfPages::TPdfPages(const QString &path) : document_(Poppler::Document::load(path))
{
    // A locked document needs a password and counts as unreadable. After this check the other
    // methods can use document_ without testing it.
    if (!document_ || document_->isLocked())
        throw THistoryError(QStringLiteral("The kept form %1 cannot be read as PDF.")
                                .arg(QDir::toNativeSeparators(path)).toStdString());
    document_->setRenderHint(Poppler::Document::Antialiasing);
    document_->setRenderHint(Poppler::Document::TextAntialiasing);
}

TPdfPages::~TPdfPages() = default;

int TPdfPages::Count() const
{
    return document_->numPages();
}

QImage TPdfPages::Render(int page, double dpi) const
{
    // Pages count from 0; a page that Poppler cannot give becomes a null image.
    const std::unique_ptr<Poppler::Page> p(document_->page(page));
    return p ? p->renderToImage(dpi, dpi) : QImage();
}

bool TPdfPages::Print(QPrinter &printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Limits the image size: a 1200 dpi printer gets 600 dpi images, a quarter of the pixels,
    // scaled up when drawn.
    const int dpi = qMin(printer.resolution(), 600);
    for (int page = 0; page < Count(); ++page) {
        // The painter already starts on the first page.
        if (page > 0 && !printer.newPage())
            return false;
        const QImage image = Render(page, dpi);
        const QRect area = painter.viewport();
        const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), size), image);
    }
    return painter.end();
}

} // namespace Quorvel::History
