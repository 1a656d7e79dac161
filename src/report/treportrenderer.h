#pragma once

#include "treporttemplate.h"

class QPainter;
class QFont;

namespace Quorvel::Report {

// Draws template pages. The same code paints the preview, the printer and
// the PDF: the painter's device decides the resolution; its origin is the
// top left corner of the paper.
class TReportRenderer
{
public:
    struct TOptions {
        // Editable texts are left out where the PDF carries them as fillable fields.
        bool SkipEditableTexts = false;
    };

    static void RenderPage(QPainter &painter, const TReportPage &page, const TOptions &options);
    static void RenderPage(QPainter &painter, const TReportPage &page);

    static QFont MakeFont(const TFontSpec &spec);
    // The width a text needs at a font, in points (the longest line).
    static double TextWidthPoints(const TFontSpec &spec, const QString &text);

private:
    static void DrawObject(QPainter &painter, const TReportObject &object, const QRectF &area, double dpmmX,
                           double dpmmY, const TOptions &options);
};

} // namespace Quorvel::Report
