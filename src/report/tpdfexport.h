#pragma once

#include "treporttemplate.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace Quorvel::Report {

class TPdfExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Document info and options of a PDF export.
struct TPdfProperties {
    QString Title = QStringLiteral("XYZ");
    QString Author = QStringLiteral("QuorvelMS");
    QString Subject = QStringLiteral("QuorvelMS PDF export");
    QString Creator = QStringLiteral("QuorvelMS");
    QString FileName;               // proposed name of the preview's export
    bool InteractiveFields = false; // editable texts become fillable fields
};

// Writes prepared pages as PDF: Qt draws the pages (embedded, searchable
// fonts), PoDoFo adds the document info in UTF-8 and the form fields.
class TPdfExport
{
public:
    static QByteArray Render(const TReportTemplate &report, const TPdfProperties &properties);
    // Writes the file, replacing one of the same name. Throws TPdfExportError.
    static void Write(const TReportTemplate &report, const TPdfProperties &properties, const QString &path);
};

} // namespace Quorvel::Report
