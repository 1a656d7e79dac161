/*
 * Picks the sample name and template file that belong to a form kind; a value outside the enum
 * gives an empty name.
 */
#include "tformdata.h"

namespace Quorvel::Report {

QString TFormData::SampleName() const
{
    switch (Kind) {
    case TFormKind::MS: return MS.SampleName;
    case TFormKind::CHN: return CHN.SampleName;
    case TFormKind::XPS: return XPS.SampleName;
    }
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

QString TemplateFileName(TFormKind kind)
{
    // The prefix is the same for each kind: CHN gives QuorvelMS_CHN.fr3.
    return QStringLiteral("QuorvelMS_") + FormKindName(kind) + QStringLiteral(".fr3");
}

} // namespace Quorvel::Report
