/*
 * Stores an issued form together with its PDF and the state of its steps. Keep builds the entry,
 * lets IssuedPdf find the bytes and hands both to the store; Update writes the states of a later
 * result to the same record. Both translate the issuing steps through CountState and MailState.
 * The store and the settings are held by reference and must outlive the keeper.
 */
#include "thistorykeeper.h"

#include "thistorysettings.h"
#include "thistorystore.h"
#include "tinifile.h"

#include <QDir>
#include <QFile>

namespace Quorvel::History {

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw THistoryError(QStringLiteral("The issued form %1 cannot be read: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()).toStdString());
    return file.readAll();
}

} // namespace

QByteArray THistoryKeeper::IssuedPdf(const Issuing::TIssueResult &result, Report::TFormReport &report)
{
    // A mailed PDF that cannot be read throws; the sources below are not tried in its place.
    if (!result.MailedPdf.isEmpty())
        return readFile(result.MailedPdf);
    // An export that has been moved or deleted since is passed over, and the pages are rendered
    // instead.
    if (!report.ExportedPdfPath.isEmpty() && QFile::exists(report.ExportedPdfPath))
        return readFile(report.ExportedPdfPath);
    if (!report.IsPrepared())
        report.Prepare();
    return Report::TPdfExport::Render(report.PreparedReport(), report.Pdf);
}

std::optional<THistoryEntry> THistoryKeeper::Keep(const Issuing::TFormData &data, const Issuing::TIssueResult &result,
                                                  Report::TFormReport &report, bool internal)
{
    // The setting is read at each call, so a change applies from the next form on.
    if (!result.Issued || !THistorySettings::Read(settings_).Keep)
        return std::nullopt;
    THistoryEntry entry;
    entry.Kind = data.Kind;
    entry.SampleName = data.SampleName();
    entry.FileStem = result.Form.FileStem;
    entry.IssuedAt = QDateTime::currentDateTimeUtc();
    entry.NameID = data.User.NameID;
    entry.Internal = internal;
    entry.Count = CountState(result);
    entry.Mail = MailState(result);
    entry.FormKey = result.FormKey;
    store_.Add(entry, IssuedPdf(result, report));
    return entry;
}

void THistoryKeeper::Update(THistoryEntry &entry, const Issuing::TIssueResult &result)
{
    const TCountState count = CountState(result);
    const TMailState mail = MailState(result);
    // The store comes first: if it throws, the entry keeps the states it had.
    store_.SetState(entry.Id, count, mail);
    entry.Count = count;
    entry.Mail = mail;
}

TCountState THistoryKeeper::CountState(const Issuing::TIssueResult &result)
{
    using Issuing::TStepState;
    switch (result.Count) {
    // Done alone does not mean counted: the step can end well with Counted false.
    case TStepState::Done: return result.Counted ? TCountState::Counted : TCountState::OnlyStamped;
    case TStepState::NotDue:
    case TStepState::Failed: return TCountState::NotCounted;
    case TStepState::Due:
    case TStepState::Begun: break;
    }
    return TCountState::Unknown;
}

TMailState THistoryKeeper::MailState(const Issuing::TIssueResult &result)
{
    using Issuing::TStepState;
    switch (result.Mail) {
    case TStepState::NotDue: return TMailState::NotMailed;
    case TStepState::Done: return TMailState::Sent;
    // A mail still due has not set out and so is not sent; just a begun one is unknown. For the
    // count, due is unknown too.
    case TStepState::Due:
    case TStepState::Failed: return TMailState::NotSent;
    case TStepState::Begun: break;
    }
    return TMailState::Unknown;
}

} // namespace Quorvel::History
