/*
 * Keeps a QR symbol and its bitmap in step with a text, a quiet zone and an encoding. Each setter
 * stores its value and runs UpdateQR, which turns the text into bytes, encodes them and draws the
 * modules.
 */
#include "tqrcode.h"
#include "tbarcodesymbol.h"

namespace Quorvel::Report {

void TQRCode::SetText(const QString &text)
{
    text_ = text;
    UpdateQR();
}

void TQRCode::SetQuietZone(int modules)
{
    // A negative zone counts as none; it would otherwise shift modules outside the bitmap.
    quietZone_ = qMax(0, modules);
    UpdateQR();
}

void TQRCode::SetEncoding(TQRCodeEncoding encoding)
{
    encoding_ = encoding;
    UpdateQR();
}

QByteArray TQRCode::EncodedBytes(const QString &text, TQRCodeEncoding encoding)
{
    switch (encoding) {
    case TQRCodeEncoding::qrISO88591:
        return text.toLatin1();
    case TQRCodeEncoding::qrUTF8BOM:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TQRCodeEncoding::qrAuto:
    case TQRCodeEncoding::qrNumeric:
    case TQRCodeEncoding::qrAlphanumeric:
    case TQRCodeEncoding::qrUTF8NoBOM:
        break;
    }
    return text.toUtf8();
}

void TQRCode::UpdateQR()
{
    // Both results are cleared first, so an empty text or a failed encoding leaves no earlier
    // symbol behind.
    bitmap_ = QImage();
    symbol_.reset();
    if (text_.isEmpty())
        return;
    TBarcodeSymbol::TOptions options;
    // In automatic mode the encoder picks numeric, alphanumeric or byte
    // segments itself; the explicit byte encodings hand over the bytes as they are.
    options.Utf8Input = encoding_ == TQRCodeEncoding::qrAuto || encoding_ == TQRCodeEncoding::qrNumeric ||
                        encoding_ == TQRCodeEncoding::qrAlphanumeric;
    symbol_ = TBarcodeSymbol::Encode(TBarcodeSymbol::TType::QRCode, EncodedBytes(text_, encoding_), options);
    if (!symbol_)
        return;
    const TBarcodeSymbol *symbol = &*symbol_;
    // The zone is added on both sides: 21 modules with a zone of 4 give 29 pixels, and module (0,
    // 0) lands on pixel (4, 4).
    const int size = symbol->Width() + 2 * quietZone_;
    bitmap_ = QImage(size, symbol->Rows() + 2 * quietZone_, QImage::Format_RGB32);
    bitmap_.fill(0xFFFFFFu);
    for (int row = 0; row < symbol->Rows(); ++row)
        for (int column = 0; column < symbol->Width(); ++column)
            if (symbol->Module(row, column))
                bitmap_.setPixel(column + quietZone_, row + quietZone_, 0x000000u);
}

// The shorter side of the control decides, and the integer division rounds down. A control of 100
// x 120 pixels and a bitmap of 29 x 29 give 100 / 29 = 3, so 87 pixels are painted; a control of
// 20 x 20 gives 0.
int TQRCode::PaintScale(const QSize &control, const QSize &bitmap)
{
    if (bitmap.isEmpty())
        return 0;
    if (control.width() < control.height())
        return control.width() / bitmap.width();
    return control.height() / bitmap.height();
}

} // namespace Quorvel::Report
