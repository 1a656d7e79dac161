#pragma once

#include "treportobject.h"

#include <QList>
#include <QString>
#include <optional>

namespace Quorvel::Report {
class TFormReport;
}

namespace Quorvel::Issuing {

// One row of a form's filling: the object, the kind it must have, and what
// it gets. An object the template lacks, or has with another kind, is
// skipped.
struct TFormField {
    QString Name;
    Report::TObjectKind Kind = Report::TObjectKind::Text;
    std::optional<QString> Value; // text, or barcode text
    std::optional<bool> Visible;

    static TFormField Text(const QString &name, const QString &text);
    static TFormField Barcode(const QString &name, const QString &text);
    static TFormField Shown(const QString &name, Report::TObjectKind kind, bool visible);

    bool operator==(const TFormField &other) const = default;
};

using TFormFields = QList<TFormField>;

// Fills the report's objects row by row, in table order.
void ApplyFormFields(Report::TFormReport &report, const TFormFields &fields);

} // namespace Quorvel::Issuing
