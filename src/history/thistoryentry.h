#pragma once

#include "tformdata.h"
#include "tmaildecision.h"

#include <QDateTime>
#include <QString>

namespace Quorvel::History {

// What became of a kept form's mail. Unknown: the program stopped while the
// mail was on its way, or could not write down how it ended.
enum class TMailState { NotMailed, Sent, NotSent, Unknown };

QString MailStateText(TMailState state); // "not mailed", "sent", "not sent", "unknown"
TMailState MailStateFromText(const QString &text);

// Whether the institute database counted a kept form. OnlyStamped: the
// counter took the form as the day's first MS form, which it does not count.
// Unknown: the program stopped while counting, or could not write down how
// it ended.
enum class TCountState { NotCounted, Counted, OnlyStamped, Unknown };

QString CountStateText(TCountState state); // "no", "yes", "only stamped", "unknown"

// One issued form as the history keeps it; the PDF lies beside the record.
struct THistoryEntry {
    qint64 Id = 0;
    Issuing::TFormKind Kind = Issuing::TFormKind::MS;
    QString SampleName;
    QString FileStem;
    QDateTime IssuedAt; // UTC
    QString NameID;
    bool Internal = false;
    TCountState Count = TCountState::NotCounted;
    TMailState Mail = TMailState::NotMailed;
    QString PdfFile; // path inside the history's forms folder
    QString FormKey; // the key the form was counted with; empty in records of older versions

    // Only internal users' forms of a mailed kind go to a department's mailbox.
    bool CanResend() const { return Internal && Issuing::TMailDecision::IsMailed(Kind); }
};

} // namespace Quorvel::History
