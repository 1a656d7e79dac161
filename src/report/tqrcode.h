#pragma once

#include "tbarcodesymbol.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace Quorvel::Report {

enum class TQRCodeEncoding { qrAuto, qrNumeric, qrAlphanumeric, qrISO88591, qrUTF8NoBOM, qrUTF8BOM };

// The QR code symbol behind the TQRBarCode control, usable without windows:
// the text, quiet zone and encoding, and a bitmap that always holds the
// current symbol at one pixel per module, quiet zone included.
class TQRCode
{
public:
    const QString &Text() const { return text_; }
    void SetText(const QString &text);
    int QuietZone() const { return quietZone_; }
    void SetQuietZone(int modules);
    TQRCodeEncoding Encoding() const { return encoding_; }
    void SetEncoding(TQRCodeEncoding encoding);

    // Encodes the text again and rebuilds the bitmap (empty for empty text).
    void UpdateQR();
    const QImage &Bitmap() const { return bitmap_; }
    // The symbol itself, for drawing it as vectors; empty for empty text.
    const std::optional<TBarcodeSymbol> &Symbol() const { return symbol_; }

    // The whole-number scale at which a control of `control` pixels shows a
    // bitmap of `bitmap` pixels without distortion; 0 when it does not fit.
    static int PaintScale(const QSize &control, const QSize &bitmap);

    // The bytes handed to the encoder for a text in an encoding.
    static QByteArray EncodedBytes(const QString &text, TQRCodeEncoding encoding);

private:
    QString text_;
    int quietZone_ = 4;
    TQRCodeEncoding encoding_ = TQRCodeEncoding::qrAuto;
    QImage bitmap_;
    std::optional<TBarcodeSymbol> symbol_;
};

} // namespace Quorvel::Report
