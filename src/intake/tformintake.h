#pragma once

#include "tdepartmentpages.h"
#include "tintakerecord.h"
#include "treadcode.h"

#include <QImage>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel::Intake {

class TCodeReaderProcess;
class TFormDocument;

// What the pages of one file gave.
struct TIntakeResult {
    QList<TIntakeRecord> Records;
    QList<int> PagesWithoutRecord; // 1-based
};

// Reads issued forms back: every page of a mailed PDF or a scan is searched
// for the form's codes, and each page with codes gives one record.
class TFormIntake
{
public:
    explicit TFormIntake(TDepartmentPages pages);

    // Throws TIntakeError when the file cannot be read.
    TIntakeResult ReadFile(const QString &path) const;
    // One page image; `pdfSubject` is the subject of the PDF it comes from.
    std::optional<TIntakeRecord> ReadPage(const QImage &page, const QString &pdfSubject = QString(),
                                          const QString &pdfText = QString()) const;

private:
    std::optional<TIntakeRecord> readPage(const TFormDocument &document, int index, double pdfDpi) const;
    std::optional<TIntakeRecord> recordOf(const TReadCodes &codes, const QString &pdfSubject,
                                          const std::function<QString()> &pdfText) const;

    TDepartmentPages pages_;
    std::shared_ptr<TCodeReaderProcess> reader_;
};

} // namespace Quorvel::Intake
