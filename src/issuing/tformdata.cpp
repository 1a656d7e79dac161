/*
 * Maps a form kind to its sample name, its short name and its template file. Parsing and the
 * template name both go through FormKindName, so a changed name changes the accepted texts and the
 * expected file too.
 */
#include "tformdata.h"

namespace Quorvel::Issuing {

QString TFormData::SampleName() const
{
    switch (Kind) {
    case TFormKind::MS: return MS.SampleName;
    case TFormKind::CHN: return CHN.SampleName;
    case TFormKind::XPS: return XPS.SampleName;
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

QString FormKindName(TFormKind kind)
{
    switch (kind) {
    case TFormKind::MS: return QStringLiteral("MS");
    case TFormKind::CHN: return QStringLiteral("CHN");
    case TFormKind::XPS: return QStringLiteral("XPS");
    }
    return QString();
}

std::optional<TFormKind> FormKindFromText(const QString &text)
{
    // Compares whole texts without trimming: "Chn" matches, " chn" and an empty text do not.
    for (TFormKind kind : {TFormKind::MS, TFormKind::CHN, TFormKind::XPS})
        if (text.compare(FormKindName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

QString TemplateFileName(TFormKind kind)
{
    return QStringLiteral("QuorvelMS_") + FormKindName(kind) + QStringLiteral(".fr3");
}

} // namespace Quorvel::Issuing
