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
    // zxing-cpp 1.4 ends the process (a failed assertion where it compares
    // linear codes) when one reading finds two linear codes with the same
    // text, for example the two halves of a code that a fold splits. Read
    // OneAtATime, each linear code is painted out before the next is sought:
    // safe, but it takes a few more passes over the page.
    enum class TLinearReading { AllAtOnce, OneAtATime };
    static TReadCodes Scan(const QImage &page, TLinearReading linear = TLinearReading::OneAtATime);
};

} // namespace Quorvel::Intake
