#pragma once

#include "tformdata.h"

#include <QDateTime>
#include <QString>

namespace Quorvel::History {

// What became of a kept form's mail.
enum class TMailState { NotMailed, Sent, NotSent };

QString MailStateText(TMailState state); // "not mailed", "sent", "not sent"
TMailState MailStateFromText(const QString &text);

// One issued form as the history keeps it; the PDF lies beside the record.
struct THistoryEntry {
    qint64 Id = 0;
    Issuing::TFormKind Kind = Issuing::TFormKind::MS;
    QString SampleName;
    QString FileStem;
    QDateTime IssuedAt; // UTC
    QString NameID;
    bool Internal = false;
    bool Counted = false;
    TMailState Mail = TMailState::NotMailed;
    QString PdfFile; // path inside the history's forms folder

    // Only internal MS and CHN forms go to a department's mailbox.
    bool CanResend() const { return Internal && Kind != Issuing::TFormKind::XPS; }
};

} // namespace Quorvel::History
