#pragma once

#include "treadcode.h"

#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <memory>
#include <optional>

class QProcess;

namespace Quorvel::Intake {

// Reads the codes of pages in a process of its own, quorvel-codereader.
// The pages come from outside (scans, mailed PDFs), and the barcode library
// of this platform can be made to read out of bounds by a damaged page; in a
// process of its own such a page costs that page, not the program. The
// reader is started with the first page and kept for the next ones; one that
// stopped is replaced.
class TCodeReaderProcess
{
public:
    TCodeReaderProcess();
    ~TCodeReaderProcess();
    TCodeReaderProcess(const TCodeReaderProcess &) = delete;
    TCodeReaderProcess &operator=(const TCodeReaderProcess &) = delete;

    // Throws TIntakeError when the reader cannot be started, stops on the
    // page or does not answer in time.
    TReadCodes Scan(const QImage &page);
    // The reader program: QUORVEL_CODEREADER when set, else the one beside
    // the running program, else the installation's libexec/quorvel.
    static QString Program();

    // What goes through the pipes: the page as 8-bit gray, the codes found
    // (each answer preceded by its length in four bytes).
    static void WritePage(QIODevice &to, const QImage &gray);
    static std::optional<QImage> ReadPage(QIODevice &from);
    static QByteArray CodesMessage(const TReadCodes &codes);
    static std::optional<TReadCodes> CodesOf(const QByteArray &message);
    static QByteArray Framed(const QByteArray &message);

private:
    QProcess &running();

    std::unique_ptr<QProcess> reader_;
};

} // namespace Quorvel::Intake
