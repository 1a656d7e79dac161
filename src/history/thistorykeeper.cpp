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
    if (!result.MailedPdf.isEmpty())
        return readFile(result.MailedPdf);
    if (!report.ExportedPdfPath.isEmpty() && QFile::exists(report.ExportedPdfPath))
        return readFile(report.ExportedPdfPath);
    if (!report.IsPrepared())
        report.Prepare();
    return Report::TPdfExport::Render(report.PreparedReport(), report.Pdf);
}

std::optional<THistoryEntry> THistoryKeeper::Keep(const Issuing::TFormData &data, const Issuing::TIssueResult &result,
                                                  Report::TFormReport &report, bool internal)
{
    if (!result.Issued || !THistorySettings::Read(settings_).Keep)
        return std::nullopt;
    THistoryEntry entry;
    entry.Kind = data.Kind;
    entry.SampleName = data.SampleName();
    entry.FileStem = result.Form.FileStem;
    entry.IssuedAt = QDateTime::currentDateTimeUtc();
    entry.NameID = data.User.NameID;
    entry.Internal = internal;
    entry.Counted = result.Counted;
    entry.Mail = result.MailedPdf.isEmpty() ? TMailState::NotMailed
                 : result.Mailed            ? TMailState::Sent
                                            : TMailState::NotSent;
    store_.Add(entry, IssuedPdf(result, report));
    return entry;
}

} // namespace Quorvel::History
