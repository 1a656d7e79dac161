// quorvel-codereader: reads the codes of one page, given on standard input
// as the intake writes it, and writes what it found to standard output.
// The intake runs it once a page, so that a page the barcode library
// stumbles over ends this process only.
#include "tcodereaderprocess.h"
#include "tcodescanner.h"

#include <QFile>
#include <cstdio>

using namespace Quorvel::Intake;

int main()
{
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    const std::optional<QImage> page = TCodeReaderProcess::ReadPage(in);
    if (!page) {
        std::fputs("quorvel-codereader: no page on standard input\n", stderr);
        return 2;
    }
    const QByteArray answer = TCodeReaderProcess::CodesMessage(TCodeScanner::Scan(*page));
    return out.write(answer) == answer.size() && out.flush() ? 0 : 1;
}
