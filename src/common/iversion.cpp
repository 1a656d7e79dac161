/*
 * Gathers the compiled-in version data and splits its text for display. The single parts come from
 * FileVersionText but FileVersion from the four fixed numbers, so the two can differ.
 */
#include "iversion.h"

#include "versioninfo.h"

#include <QStringList>

namespace Quorvel {

VersionResource VersionResource::Program()
{
    VersionResource r;
    r.FixedMajor = VersionInfo::Major;
    r.FixedMinor = VersionInfo::Minor;
    r.FixedRelease = VersionInfo::Release;
    r.FixedBuild = VersionInfo::Build;
    r.FileVersionText = QString::fromUtf8(VersionInfo::FileVersion);
    r.LegalCopyright = QString::fromUtf8(VersionInfo::LegalCopyright);
    r.Comments = QString::fromUtf8(VersionInfo::Comments);
    r.ProductName = QString::fromUtf8(VersionInfo::ProductName);
    return r;
}

QString VersionResource::FixedFileVersion() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(FixedMajor).arg(FixedMinor).arg(FixedRelease).arg(FixedBuild);
}

IVersion VersionResource::ToIVersion() const
{
    QString text = FileVersionText;
    text.replace(u',', u'.');
    const QStringList parts = text.split(u'.');
    IVersion v;
    // value() gives an empty string for a part that is not there.
    v.Major = parts.value(0).trimmed();
    v.Minor = parts.value(1).trimmed();
    v.Release = parts.value(2).trimmed();
    // "1.2.3.4.5" gives Release 3 and Build 5, "1.2" gives 2 for both Minor and Build, and text
    // without a dot leaves Build empty.
    v.Build = text.contains(u'.') ? text.mid(text.lastIndexOf(u'.') + 1).trimmed() : QString();
    v.FileVersion = FixedFileVersion();
    return v;
}

} // namespace Quorvel
