#pragma once

#include "treadcode.h"

class QImage;

namespace Quorvel::Intake {

// Finds the Code 128, PDF417 and QR codes of a page image with zxing-cpp.
// Each symbology is searched in a pass of its own over a grayscale copy, in
// every orientation; codes found but not decodable are returned as unreadable.
class TCodeScanner
{
public:
    static TReadCodes Scan(const QImage &page);
};

} // namespace Quorvel::Intake
