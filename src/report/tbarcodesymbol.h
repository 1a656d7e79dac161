#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVector>
#include <optional>

class QPainter;

namespace Quorvel::Report {

struct TBarcodeOptions {
    int Columns = 0;        // PDF417 data columns (0: encoder's choice)
    int Rows = 0;           // PDF417 rows (0: encoder's choice)
    bool Utf8Input = false; // QR code: input is UTF-8 text, the encoder picks the mode
};

// One encoded barcode symbol (Code 128 subset B, PDF417 or QR code) as a
// matrix of modules, drawn as filled rectangles so printed bars stay sharp at
// any resolution. Encoding is done by libzint.
class TBarcodeSymbol
{
public:
    enum class TType { Code128B, PDF417, QRCode };

    using TOptions = TBarcodeOptions;

    static std::optional<TBarcodeSymbol> Encode(TType type, const QByteArray &data, const TBarcodeOptions &options = TBarcodeOptions(),
                                                QString *error = nullptr);

    TType Type() const { return type_; }
    const QByteArray &Data() const { return data_; }
    int Rows() const { return rows_; }
    int Width() const { return width_; } // modules per row
    bool Module(int row, int column) const;

    // Draws the symbol into `target` (device units). Row height is
    // `rowHeight` module widths for stacked symbols, the whole target height
    // for Code 128, one module for QR codes. The symbol keeps its proportions
    // and is centred; `quietZone` modules stay white on each side.
    void Draw(QPainter &painter, const QRectF &target, double rowHeight = 1.0, int quietZone = 0) const;

private:
    TType type_ = TType::Code128B;
    QByteArray data_;
    int rows_ = 0;
    int width_ = 0;
    QVector<QByteArray> modules_; // one byte per module, row by row
};

} // namespace Quorvel::Report
