#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QPrinter;

namespace Poppler {
class Document;
}

namespace Quorvel::History {

// A kept PDF read back for showing and printing its pages.
class TPdfPages
{
public:
    // Throws THistoryError when the file is missing or no PDF.
    explicit TPdfPages(const QString &path);
    ~TPdfPages();

    int Count() const;
    QImage Render(int page, double dpi) const;
    // Every page, scaled to the printer's page. False when printing failed.
    bool Print(QPrinter &printer) const;

private:
    std::unique_ptr<Poppler::Document> document_;
};

} // namespace Quorvel::History
