// quorvel-codereader [--linear-one-at-a-time]: reads the codes of the pages
// given on standard input as the intake writes them, one after another, and
// answers each on standard output. The intake keeps one running for its
// pages, so that a page the barcode library stumbles over ends this process
// only.
#include "tcodereaderprocess.h"
#include "tcodescanner.h"

#include <QFile>

using namespace Quorvel::Intake;

int main(int argc, char *argv[])
{
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    const auto linear = argc > 1 && qstrcmp(argv[1], "--linear-one-at-a-time") == 0
                            ? TCodeScanner::TLinearReading::OneAtATime
                            : TCodeScanner::TLinearReading::AllAtOnce;
    // Until the intake closes the pipe.
    while (const std::optional<QImage> page = TCodeReaderProcess::ReadPage(in)) {
        const QByteArray answer = TCodeReaderProcess::Framed(TCodeReaderProcess::CodesMessage(TCodeScanner::Scan(*page, linear)));
        if (out.write(answer) != answer.size() || !out.flush())
            return 1;
    }
    return 0;
}
