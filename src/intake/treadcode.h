#pragma once

#include <QList>
#include <QString>

namespace Quorvel::Intake {

// One code found on a page: its symbology as zxing-cpp names it ("Code128",
// "PDF417", "QRCode") and its text. A code that was found but could not be
// decoded has Readable false and the decoder's reason in Error.
struct TReadCode {
    QString Format;
    QString Text;
    bool Readable = true;
    QString Error;
};

using TReadCodes = QList<TReadCode>;

} // namespace Quorvel::Intake
