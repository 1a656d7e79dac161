#pragma once

#include "thistoryentry.h"
#include "thistorylisting.h"
#include "thistorytextindex.h"
#include "tformsfolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

namespace Quorvel::History {

// The history cannot be written or read.
class THistoryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The kept forms of the user: the records in the SQLite file "history.sqlite"
// and the PDFs in the folder "forms" beside it. A record and its PDF are
// written and removed together. A file that cannot be read as a history is
// set aside and a fresh history started; RecoveryMessage() then says so.
// The PDF a record names is used only when it lies inside the forms folder.
// The whole file is checked for damage at opening only when it was not
// closed cleanly, or was changed after it was (see the note "history.closed").
class THistoryStore
{
public:
    // Opens or creates the history in `folder`; a history of an older
    // version gains the new columns in place. Throws THistoryError when not
    // even a fresh history can be made there.
    explicit THistoryStore(const QString &folder = DefaultFolder());
    ~THistoryStore();
    THistoryStore(const THistoryStore &) = delete;
    THistoryStore &operator=(const THistoryStore &) = delete;

    // "QuorvelMS/History" in the user's data folder (XDG_DATA_HOME).
    static QString DefaultFolder();

    const QString &Folder() const { return folder_; }
    QString DatabaseFile() const;
    const QString &RecoveryMessage() const { return recoveryMessage_; }

    // Stores the record and the PDF, or neither; sets the entry's Id and
    // PdfFile. Throws THistoryError.
    void Add(THistoryEntry &entry, const QByteArray &pdf);
    // Newest first.
    QList<THistoryEntry> Entries() const;
    // Each entry newest first, as it is read.
    void ReadEntries(const std::function<void(const THistoryEntry &)> &each) const;
    // Up to `limit` entries of the listing that follow `after` (from the
    // first without one); `last` gets where the page ended.
    QList<THistoryEntry> Page(const THistoryListing &listing, const std::optional<THistoryCursor> &after, int limit,
                              THistoryCursor *last = nullptr) const;
    // The newest entry of that form file stem.
    std::optional<THistoryEntry> FindByStem(const QString &stem) const;
    // Throw THistoryError when the record cannot be written.
    void SetMailState(qint64 id, TMailState state);
    void SetState(qint64 id, TCountState count, TMailState mail);
    // The kept PDF; throws THistoryError when the record names anything but
    // a regular file inside the forms folder (reached without a link).
    QString PdfPath(const THistoryEntry &entry) const;
    // The same for many entries in a row, with the forms folder opened once
    // (and its folders listed at once for a list of all entries).
    TFormsFolder::TOpened OpenForms(bool listFolders = false) const { return forms_.Open(listFolders); }
    QString PdfPath(const THistoryEntry &entry, const TFormsFolder::TOpened &forms) const;
    // Removes the entries issued before `cutoff`, records and PDFs; returns
    // how many. A record whose PDF lies outside the forms folder goes, the
    // file it names stays; `skipped` gets a line for each.
    int RemoveIssuedBefore(const QDateTime &cutoff, QStringList *skipped = nullptr);

private:
    void open();
    void openFresh();
    QString checkSchema();
    QString upgradeSchema();
    void createIndexes();
    void setAside(const QString &reason);
    bool takeCleanCloseNote();
    void writeCleanCloseNote();
    static QString pdfFileName(const THistoryEntry &entry);
    static QString nextConnectionName();

    QString folder_;
    QString connection_;
    QString recoveryMessage_;
    TFormsFolder forms_;
    bool closedCleanly_ = false;
    mutable THistoryTextIndex textIndex_; // Find brings it back in step after other programs wrote
};

} // namespace Quorvel::History
