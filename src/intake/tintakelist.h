#pragma once

#include "tintakerecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace Quorvel::Intake {

// Where a received sample stands at the department.
enum class TSampleState { New, Received, Done };

QString SampleStateText(TSampleState state); // "new", "received", "done"

// One form read at the department, as its list keeps it.
struct TReceivedSample {
    qint64 Id = 0;
    TIntakeRecord Record; // without its codes
    QDateTime ReceivedAt; // UTC
    TSampleState State = TSampleState::New;
    bool SecondCopy = false; // an earlier sample has the same form file stem
};

// The department's list of received samples, kept in SQLite. Every change
// is one transaction: a file's records are listed all together or not at
// all. Files once read are remembered with their size and time, so that a
// watched folder gives each file once.
class TIntakeList
{
public:
    // Opens or creates the list in `file`; throws TIntakeError.
    explicit TIntakeList(const QString &file);
    ~TIntakeList();
    TIntakeList(const TIntakeList &) = delete;
    TIntakeList &operator=(const TIntakeList &) = delete;

    // The list of this user: QuorvelMS/Intake/intake.sqlite in the data folder.
    static QString DefaultFile();

    // Oldest first.
    QList<TReceivedSample> Samples() const;
    // Lists the records read from `path` (possibly none) and remembers the file.
    void Add(const QString &path, const QList<TIntakeRecord> &records);
    // The file, as it is now, has been read before.
    bool HasRead(const QString &path) const;
    void SetState(qint64 id, TSampleState state);
    // The list as CSV: the columns of the table, problems joined by "; ".
    QByteArray Csv() const;

private:
    void exec(const QString &sql, const QVariantList &values = {}) const;
    void transaction(const std::function<void()> &work);

    QString connection_;
};

} // namespace Quorvel::Intake
