#pragma once

#include "tversionhistoryentry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace Quorvel::Update {

// The published version history: the file "quorvelversions.xml" on the share
// and the web folder, with its local copy "QuorvelVersions.xml". The format
// is described in docs/version-history.md.
class TVersionHistory
{
public:
    QList<TVersionHistoryEntry> &Entries() { return entries_; }
    const QList<TVersionHistoryEntry> &Entries() const { return entries_; }
    bool IsEmpty() const { return entries_.isEmpty(); }

    // The production entry with the highest valid version, if any.
    std::optional<TVersionHistoryEntry> CurrentProduction() const;

    // Returns no value and sets *error when the document is not a history.
    static std::optional<TVersionHistory> FromXml(const QByteArray &xml, QString *error = nullptr);
    QByteArray ToXml() const;

    // The same bound as a history fetched from the share or the web.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
    // A larger file, or one that is no regular file, is refused unread.
    static std::optional<TVersionHistory> LoadFile(const QString &path, QString *error = nullptr);
    // Written through a temporary file, so a failed write leaves the old file.
    bool SaveFile(const QString &path, QString *error = nullptr) const;

    bool operator==(const TVersionHistory &) const = default;

private:
    QList<TVersionHistoryEntry> entries_;
};

} // namespace Quorvel::Update
