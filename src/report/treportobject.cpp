/*
 * Gives report objects value semantics although they own their barcode symbol through a unique
 * pointer. Copying a whole template, as TFormReport::Prepare does, therefore yields objects that
 * can be changed without touching the source.
 */
#include "treportobject.h"
#include "tbarcodesymbol.h"

namespace Quorvel::Report {

// The header only declares TBarcodeSymbol; the unique pointer needs the complete type, which is
// known here.
TReportObject::TReportObject() = default;
TReportObject::~TReportObject() = default;

TReportObject::TReportObject(const TReportObject &other)
{
    *this = other;
}

// Members are copied by hand, so a new one must be added here too, or copies silently keep its
// default or former value.
TReportObject &TReportObject::operator=(const TReportObject &other)
{
    if (this == &other)
        return *this;
    Name = other.Name;
    Kind = other.Kind;
    Rect = other.Rect;
    Visible = other.Visible;
    Editable = other.Editable;
    Rotation = other.Rotation;
    Text = other.Text;
    Font = other.Font;
    Color = other.Color;
    Fill = other.Fill;
    Alignment = other.Alignment;
    WordWrap = other.WordWrap;
    Padding = other.Padding;
    FrameSides = other.FrameSides;
    FrameWidth = other.FrameWidth;
    FrameColor = other.FrameColor;
    FrameStyle = other.FrameStyle;
    BarcodeType = other.BarcodeType;
    CheckSum = other.CheckSum;
    ShowText = other.ShowText;
    Image = other.Image;
    Svg = other.Svg;
    // The symbol is duplicated, not shared; an object without one clears the target's.
    Symbol = other.Symbol ? std::make_unique<TBarcodeSymbol>(*other.Symbol) : nullptr;
    KeepAspect = other.KeepAspect;
    LineWidth = other.LineWidth;
    LineStyle = other.LineStyle;
    return *this;
}

void TReportObject::SetBarcodeText(const QString &text)
{
    // The text is kept even when it cannot be encoded; the symbol is then null, so no earlier bars
    // remain with the new text.
    Text = text;
    auto symbol = TBarcodeSymbol::Encode(TBarcodeSymbol::TType::Code128B, text.toLatin1());
    Symbol = symbol ? std::make_unique<TBarcodeSymbol>(std::move(*symbol)) : nullptr;
}

QString KindName(TObjectKind kind)
{
    switch (kind) {
    case TObjectKind::Text: return QStringLiteral("text");
    case TObjectKind::Barcode: return QStringLiteral("barcode");
    case TObjectKind::Picture: return QStringLiteral("picture");
    case TObjectKind::Line: return QStringLiteral("line");
    case TObjectKind::Shape: return QStringLiteral("rect");
    }
    return QString();
}

} // namespace Quorvel::Report
