#pragma once

#include "treadcode.h"

#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <optional>

namespace Quorvel::Intake {

// Reads the codes of a page in a process of its own, quorvel-codereader.
// The pages come from outside (scans, mailed PDFs), and the barcode library
// of this platform can be made to read out of bounds by a damaged page; in a
// process of its own such a page costs that page, not the program.
class TCodeReaderProcess
{
public:
    // Throws TIntakeError when the reader cannot be started, stops on the
    // page or does not answer in time.
    static TReadCodes Scan(const QImage &page);
    // The reader program: beside the running program, else in the
    // installation's libexec/quorvel.
    static QString Program();

    // What goes through the pipes: the page as 8-bit gray, the codes found.
    static void WritePage(QIODevice &to, const QImage &gray);
    static std::optional<QImage> ReadPage(QIODevice &from);
    static QByteArray CodesMessage(const TReadCodes &codes);
    static std::optional<TReadCodes> CodesOf(const QByteArray &message);
};

} // namespace Quorvel::Intake
