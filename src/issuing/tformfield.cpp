/*
 * Describes each form object as a row of name, expected kind and optional value or visibility,
 * then writes such rows into the report's current template.
 */
#include "tformfield.h"
#include "tformreport.h"

namespace Quorvel::Issuing {

using Report::TObjectKind;

TFormField TFormField::Text(const QString &name, const QString &text)
{
    return {name, TObjectKind::Text, text, std::nullopt};
}

TFormField TFormField::Barcode(const QString &name, const QString &text)
{
    return {name, TObjectKind::Barcode, text, std::nullopt};
}

TFormField TFormField::Shown(const QString &name, TObjectKind kind, bool visible)
{
    return {name, kind, std::nullopt, visible};
}

void ApplyFormFields(Report::TFormReport &report, const TFormFields &fields)
{
    for (const TFormField &field : fields) {
        Report::TReportObject *object = report.Template().Find(field.Name);
        if (!object || object->Kind != field.Kind)
            continue;
        if (field.Value) {
            if (field.Kind == TObjectKind::Barcode)
                report.SetReportBarcode(field.Name, *field.Value);
            else
                report.SetReportText(field.Name, *field.Value);
        }
        // Handled apart from the value: a row made by Shown has no value and so writes no text,
        // while one made by Text or Barcode sets no visibility here.
        if (field.Visible)
            object->Visible = *field.Visible;
    }
}

} // namespace Quorvel::Issuing
