#pragma once

#include <QString>

namespace Quorvel {

// The program's version as the windows use it: the parts of the "FileVersion"
// text and the fixed four-number file version.
struct IVersion
{
    QString Major;
    QString Minor;
    QString Build;
    QString Release;
    QString FileVersion;
};

// What the version resource holds, read from the one version source.
struct VersionResource
{
    int FixedMajor = 0, FixedMinor = 0, FixedRelease = 0, FixedBuild = 0;
    QString FileVersionText; // the string table's "FileVersion"
    QString LegalCopyright;
    QString Comments;
    QString ProductName;

    static VersionResource Program();
    QString FixedFileVersion() const; // "major.minor.release.build"
    // Splits FileVersionText (commas count as dots): Major, Minor, Release are
    // the first three parts, Build the text after the last dot.
    IVersion ToIVersion() const;
};

} // namespace Quorvel
