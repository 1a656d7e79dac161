#pragma once

#include "treporttemplate.h"

class QPrinter;

namespace Quorvel::Report {

// Sends prepared pages to a printer (or Qt's PDF printer). Each page gets the
// paper of its template page, unless the user chose a paper in the page
// setup: then the page is scaled to fit that paper.
class TReportPrinter
{
public:
    static bool Print(const TReportTemplate &report, QPrinter &printer, bool keepPrinterPaper = false);
};

} // namespace Quorvel::Report
