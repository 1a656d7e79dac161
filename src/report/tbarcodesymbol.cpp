/*
 * Encodes bytes with libzint and paints the result. Encoding copies libzint's packed bits into one
 * byte per module and frees the library's symbol at once, so a finished object depends on no
 * libzint memory. Drawing works only from that copy: it derives a module size from the target
 * rectangle, then fills the dark runs row by row.
 */
#include "tbarcodesymbol.h"

#include <QPainter>
#include <zint.h>

namespace Quorvel::Report {

std::optional<TBarcodeSymbol> TBarcodeSymbol::Encode(TType type, const QByteArray &data, const TOptions &options,
                                                     QString *error)
{
    // Empty data is refused before a libzint symbol exists, so there is nothing to free on this
    // path.
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("nothing to encode");
        return std::nullopt;
    }
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol) {
        if (error)
            *error = QStringLiteral("out of memory");
        return std::nullopt;
    }
    switch (type) {
    case TType::Code128B:
        symbol->symbology = BARCODE_CODE128B;
        symbol->input_mode = DATA_MODE;
        break;
    case TType::PDF417:
        symbol->symbology = BARCODE_PDF417;
        symbol->input_mode = DATA_MODE;
        symbol->option_2 = options.Columns;
        symbol->option_3 = options.Rows;
        break;
    case TType::QRCode:
        symbol->symbology = BARCODE_QRCODE;
        symbol->input_mode = options.Utf8Input ? UNICODE_MODE : DATA_MODE;
        break;
    }
    // From here on every exit has to delete the symbol. Status values below ZINT_ERROR are
    // warnings, and the symbol is still used.
    int status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    if (status >= ZINT_ERROR && type == TType::PDF417 && options.Rows > 0) {
        // Too much data for the fixed row count: let the encoder add rows
        // rather than lose the record.
        ZBarcode_Clear(symbol);
        symbol->option_3 = 0;
        status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    }
    if (status >= ZINT_ERROR) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        ZBarcode_Delete(symbol);
        return std::nullopt;
    }
    TBarcodeSymbol result;
    result.type_ = type;
    result.data_ = data;
    result.rows_ = symbol->rows;
    result.width_ = symbol->width;
    result.modules_.resize(symbol->rows);
    // libzint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1. The
    // copy must be finished before the symbol is deleted.
    for (int row = 0; row < symbol->rows; ++row) {
        QByteArray &line = result.modules_[row];
        line.resize(symbol->width);
        for (int column = 0; column < symbol->width; ++column)
            line[column] = char((symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1);
    }
    ZBarcode_Delete(symbol);
    return result;
}

bool TBarcodeSymbol::Module(int row, int column) const
{
    // Positions outside the matrix read as light, so callers may probe past the edges.
    if (row < 0 || row >= rows_ || column < 0 || column >= width_)
        return false;
    return modules_[row][column] != 0;
}

void TBarcodeSymbol::Draw(QPainter &painter, const QRectF &target, double rowHeight, int quietZone) const
{
    if (rows_ == 0 || width_ == 0 || target.isEmpty())
        return;
    const double totalWidth = width_ + 2.0 * quietZone;
    double module = target.width() / totalWidth;
    double lineHeight = 0;
    double totalHeight = 0;
    switch (type_) {
    case TType::Code128B:
        lineHeight = target.height();
        totalHeight = target.height();
        break;
    case TType::PDF417:
        // The width sets the module size first; if the rows then come out too tall, the module
        // shrinks to fit. With 22 rows, row height 3, no quiet zone and 256 modules in a 256 by 33
        // target, the height would be 66, so the module drops from 1 to 0.5 and each row is 1.5
        // high.
        totalHeight = (rows_ + 2.0 * quietZone) * rowHeight * module;
        if (totalHeight > target.height())
            module *= target.height() / totalHeight;
        lineHeight = rowHeight * module;
        totalHeight = (rows_ + 2.0 * quietZone) * lineHeight;
        break;
    case TType::QRCode:
        // The smaller side decides, which keeps modules square: 25 modules plus a quiet zone of 1
        // make 27, so a 54 by 108 target gives modules of 2.
        module = qMin(target.width(), target.height()) / totalWidth;
        lineHeight = module;
        totalHeight = totalWidth * module;
        break;
    }
    const double left = target.left() + (target.width() - totalWidth * module) / 2 + quietZone * module;
    // Code 128 fills the full height and so gets no quiet zone above or below.
    const double top = target.top() + (target.height() - totalHeight) / 2 +
                       (type_ == TType::Code128B ? 0.0 : quietZone * lineHeight);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < rows_; ++row) {
        const QByteArray &line = modules_[row];
        int column = 0;
        while (column < width_) {
            if (!line[column]) {
                ++column;
                continue;
            }
            // Neighbouring dark modules are joined into one rectangle, so no seams appear inside a
            // bar. The modules 1, 1, 0, 1 give two rectangles.
            int end = column;
            while (end < width_ && line[end])
                ++end;
            painter.drawRect(QRectF(left + column * module, top + row * lineHeight, (end - column) * module,
                                    lineHeight));
            column = end;
        }
    }
    painter.restore();
}

} // namespace Quorvel::Report
