#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>

namespace Quorvel::Report {

class TBarcodeSymbol;

enum class TObjectKind { Text, Barcode, Picture, Line, Shape };
enum class TLineStyle { Solid, Dash, Dot };

// Which sides of a text or shape get a frame line.
enum TFrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct TFontSpec {
    QString Family = QStringLiteral("Liberation Sans");
    double Size = 10.0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// One object of a template page. Geometry is in millimetres from the top left
// corner of the page's printable area (inside the margins); a line runs from
// (x, y) to (x + w, y + h).
class TReportObject
{
public:
    TReportObject();
    TReportObject(const TReportObject &other);
    TReportObject &operator=(const TReportObject &other);
    ~TReportObject();

    QString Name;
    TObjectKind Kind = TObjectKind::Text;
    QRectF Rect;
    bool Visible = true;
    bool Editable = false; // filled in later by the department: a fillable field in PDFs
    int Rotation = 0;      // 0, or 90 (reads upwards) or 270 (reads downwards)

    // text; also the frame and fill of shapes
    QString Text;
    TFontSpec Font;
    QColor Color = Qt::black;
    QColor Fill;                    // invalid: transparent
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    double Padding = 0.5;           // mm between frame and text
    int FrameSides = FrameNone;
    double FrameWidth = 0.25;       // mm
    QColor FrameColor = Qt::black;
    TLineStyle FrameStyle = TLineStyle::Solid;

    // barcode: the text and its Code 128 symbol, which the renderer draws
    void SetBarcodeText(const QString &text);
    QString BarcodeType = QStringLiteral("code128b");
    bool CheckSum = false;
    bool ShowText = true;

    // picture: a raster image, an SVG drawing, or a barcode symbol drawn as vectors
    QImage Image;
    QByteArray Svg;
    std::unique_ptr<TBarcodeSymbol> Symbol;
    bool KeepAspect = true;

    // line
    double LineWidth = 0.25;        // mm
    TLineStyle LineStyle = TLineStyle::Solid;
};

QString KindName(TObjectKind kind);

} // namespace Quorvel::Report
