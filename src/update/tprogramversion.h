#pragma once

#include <QString>
#include <array>

namespace Quorvel::Update {

// A four-part program version: major.minor.release.build.
class TProgramVersion
{
public:
    TProgramVersion() = default;
    TProgramVersion(int major, int minor, int release, int build);

    // "4.0.0.1"; missing trailing parts count as 0 ("4.1" is 4.1.0.0). Any
    // other text (letters, empty parts, more than four parts) is invalid.
    static TProgramVersion FromText(const QString &text);
    // The running program's own version.
    static TProgramVersion Running();

    bool IsValid() const { return valid_; }
    int Major() const { return parts_[0]; }
    int Minor() const { return parts_[1]; }
    int Release() const { return parts_[2]; }
    int Build() const { return parts_[3]; }

    QString ToText() const;        // "3.1.0.5"
    QString MajorMinorText() const; // "3.1"

    // Numeric, part by part; an invalid version is older than any valid one.
    int Compare(const TProgramVersion &other) const;
    bool IsNewerThan(const TProgramVersion &other) const { return Compare(other) > 0; }

    // The major part of a published version text: the text before its first
    // ".", empty when it has none.
    static QString MajorText(const QString &versionText);
    // Whether a published production version forces the update: its major
    // text is compared with the running major number as text, character by
    // character, so "10" orders before "9". An empty major text never forces.
    static bool IsMandatoryUpdate(const QString &publishedVersionText, const TProgramVersion &running);

private:
    std::array<int, 4> parts_{0, 0, 0, 0};
    bool valid_ = false;
};

} // namespace Quorvel::Update
