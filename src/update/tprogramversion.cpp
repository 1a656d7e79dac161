/*
 * Turns dotted version text into four integers and back, orders versions numerically, and decides
 * from the major text alone whether a published version forces the update. Parsing starts from an
 * invalid version and sets the valid flag last, so comparison can rank unreadable text below a
 * readable version.
 */
#include "tprogramversion.h"

#include "versioninfo.h"

#include <QStringList>

namespace Quorvel::Update {

TProgramVersion::TProgramVersion(int major, int minor, int release, int build)
    : parts_{major, minor, release, build}, valid_(true)
{
}

TProgramVersion TProgramVersion::FromText(const QString &text)
{
    // Empty text still splits into one empty piece, which toInt refuses, so it ends up invalid and
    // not 0.0.0.0.
    const QStringList pieces = text.trimmed().split(u'.');
    TProgramVersion version;
    if (pieces.size() > 4)
        return version;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        const QString &piece = pieces.at(i);
        const int value = piece.toInt(&ok);
        // toInt accepts a leading plus sign, hence the extra test. Returning here keeps the parts
        // read so far, but the version stays invalid.
        if (!ok || value < 0 || piece.startsWith(u'+'))
            return version;
        version.parts_[static_cast<size_t>(i)] = value;
    }
    version.valid_ = true;
    return version;
}

TProgramVersion TProgramVersion::Running()
{
    return TProgramVersion(VersionInfo::Major, VersionInfo::Minor, VersionInfo::Release, VersionInfo::Build);
}

QString TProgramVersion::ToText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(parts_[0]).arg(parts_[1]).arg(parts_[2]).arg(parts_[3]);
}

QString TProgramVersion::MajorMinorText() const
{
    return QStringLiteral("%1.%2").arg(parts_[0]).arg(parts_[1]);
}

int TProgramVersion::Compare(const TProgramVersion &other) const
{
    if (valid_ != other.valid_)
        return valid_ ? 1 : -1;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i] != other.parts_[i])
            return parts_[i] < other.parts_[i] ? -1 : 1;
    }
    return 0;
}

QString TProgramVersion::MajorText(const QString &versionText)
{
    const qsizetype dot = versionText.indexOf(u'.');
    // "5.0" gives "5", while "5" without a dot gives an empty text and so never forces an update.
    return dot < 0 ? QString() : versionText.left(dot);
}

bool TProgramVersion::IsMandatoryUpdate(const QString &publishedVersionText, const TProgramVersion &running)
{
    const QString remoteMajor = MajorText(publishedVersionText);
    if (remoteMajor.isEmpty())
        return false;
    return QString::compare(remoteMajor, QString::number(running.Major()), Qt::CaseSensitive) > 0;
}

} // namespace Quorvel::Update
