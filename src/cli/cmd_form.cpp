// quorvel-cli form: fills a submission form from a JSON request and writes
// its PDF, through the same issuing path as the desktop program. A request the
// window would not issue is refused with what it lacks.
#include "clicommand.h"
#include "programfolder.h"
#include "tformdatajson.h"
#include "tformissuer.h"
#include "tpsedmodul.h"
#include "tsamplerules.h"
#include "tsubmission.h"
#include "versioninfo.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace Quorvel::Issuing;

const char *const Usage =
    "form --kind ms|chn|xps --data REQUEST.json --out FORM.pdf [--template FILE] [--no-fields] [--json]"
    "   fill a submission form and write its PDF";

// The default of 2 covers arguments and requests that are refused. Callers pass 1 when the request
// was fine but the template or the PDF failed.
int fail(const QString &text, int code = 2)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    return code;
}

// The request as the window would complete it: the run's part comes from
// the request, the version text from this program when the request has none.
TRecordCompletion completionOf(const TFormData &request)
{
    TRecordCompletion completion;
    completion.User = request.User;
    completion.ContactDataChanged = request.ContactDataChanged;
    // A version text in the request is kept word for word, so a stored request gives the same
    // record text whichever program version fills it.
    completion.ProgramVersionText = request.ProgramVersionText.isEmpty()
                                        ? TSubmission::VersionText(QLatin1String(Quorvel::VersionInfo::FileVersion))
                                        : request.ProgramVersionText;
    completion.Today = request.Today;
    completion.Parameters = request.Parameters;
    return completion;
}

// What keeps the window from issuing this submission, one line each.
QStringList refusals(const TSubmission &submission)
{
    // Starts with the lines for exceeded limits, then adds a wrong sample code and the missing
    // fields. An empty list is the only sign that the form may be issued.
    QStringList lines = submission.OverLimit();
    if (submission.WrongSampleCode())
        lines << Quorvel::Issuing::TSampleRules::WrongSampleCodeText();
    for (const QString &caption : submission.Missing())
        lines << QStringLiteral("missing: ") + caption;
    return lines;
}

TSubmission submissionOf(const TFormData &request)
{
    // The formula fields need the element tables.
    std::unique_ptr<MS::TPSEDModul> tables;
    // Tables are made only when no instance exists yet, and not at all for XPS. They are released
    // when this function returns, so FromRecord and Complete must do all the work that needs them
    // before the submission is handed back.
    if (request.Kind != TFormKind::XPS && !MS::TPSEDModul::HasInstance())
        tables = std::make_unique<MS::TPSEDModul>();
    TSubmission submission = TSubmission::FromRecord(request);
    submission.Complete(completionOf(request));
    return submission;
}

// DataPath and OutPath must be filled, which parse checks. An empty KindText means no cross-check,
// and an empty TemplatePath means the program's own template.
struct Options {
    QString KindText, DataPath, OutPath, TemplatePath;
    bool Fields = true;
    bool Json = false;
};

// Gives nothing on failure, with the text for the user in error. It checks only the arguments
// themselves; whether the kind is valid and the files can be read is settled in run.
std::optional<Options> parse(const QStringList &arguments, QString &error)
{
    Options o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Steps i itself, so the value is not read again as an option. At the end of the list it
        // returns an empty text: a trailing --data is then caught by the check for empty paths
        // below, while a trailing --kind or --template counts as not given.
        const auto value = [&]() -> QString { return i + 1 < arguments.size() ? arguments[++i] : QString(); };
        if (a == u"--kind")
            o.KindText = value();
        else if (a == u"--data")
            o.DataPath = value();
        else if (a == u"--out")
            o.OutPath = value();
        else if (a == u"--template")
            o.TemplatePath = value();
        else if (a == u"--no-fields")
            o.Fields = false;
        else if (a == u"--json")
            o.Json = true;
        else {
            error = QStringLiteral("form: unknown argument %1\nusage: quorvel-cli %2").arg(a, QLatin1String(Usage));
            return std::nullopt;
        }
    }
    if (o.DataPath.isEmpty() || o.OutPath.isEmpty()) {
        error = QStringLiteral("usage: quorvel-cli %1").arg(QLatin1String(Usage));
        return std::nullopt;
    }
    return o;
}

void printSummary(const Options &o, const TFilledForm &form, const Quorvel::Report::TFormReport &report)
{
    QTextStream out(stdout);
    // Made absolute so that the printed path can be used from another working directory.
    const QString pdf = QFileInfo(o.OutPath).absoluteFilePath();
    if (!o.Json) {
        out << pdf << '\n' << "form file stem: " << form.FileStem << '\n';
        return;
    }
    // Compact JSON puts the whole summary on one line. The texts come from the filled form and the
    // export name from the report, so this must run after Fill.
    const QJsonObject summary{{QStringLiteral("pdf"), pdf},
                              {QStringLiteral("fileStem"), form.FileStem},
                              {QStringLiteral("deliveryDate"), form.DeliveryDate},
                              {QStringLiteral("recordText"), form.RecordText},
                              {QStringLiteral("pdf417Payload"), form.PDF417Payload},
                              {QStringLiteral("qrText"), form.QRText},
                              {QStringLiteral("exportFileName"), report.Pdf.FileName}};
    out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << '\n';
}

// The stages build on each other: the request is read, completed, checked against the rules of the
// window, filled into the template and only then exported. No PDF is started for a request that is
// refused.
int run(const QStringList &arguments)
{
    QString error;
    const std::optional<Options> o = parse(arguments, error);
    if (!o)
        return fail(error);
    std::optional<TFormData> data = TFormDataJson::ReadFile(o->DataPath, &error);
    if (!data)
        return fail(QStringLiteral("form: %1").arg(error));
    // The option only confirms what the request says about itself; the kind in the data decides
    // the template and the rules. With --kind chn and an MS request, the command stops here
    // instead of filling the wrong form.
    if (!o->KindText.isEmpty()) {
        const auto kind = FormKindFromText(o->KindText);
        if (!kind)
            return fail(QStringLiteral("form: --kind must be ms, chn or xps"));
        if (*kind != data->Kind)
            return fail(QStringLiteral("form: %1 holds a %2 request, not %3")
                            .arg(o->DataPath, FormKindName(data->Kind), FormKindName(*kind)));
    }
    const TSubmission submission = submissionOf(*data);
    // All reasons are printed, not just the first, so that a request can be corrected in one go.
    const QStringList refused = refusals(submission);
    if (!refused.isEmpty()) {
        for (const QString &line : refused)
            std::fprintf(stderr, "form: %s\n", qUtf8Printable(line));
        return 2;
    }
    const QString templatePath =
        o->TemplatePath.isEmpty() ? Quorvel::ProgramFolder::DataFile(TemplateFileName(data->Kind)) : o->TemplatePath;

    // Owns the filled report that is exported and summarised below, so it has to live until
    // printSummary is done.
    TFormIssuer issuer;
    const TFilledForm form = issuer.Fill(submission.Record(), templatePath);
    if (!form.Loaded) {
        // A missing file has been reported; a damaged one also says why.
        if (QFileInfo(templatePath).isFile())
            return fail(QStringLiteral("form: %1").arg(issuer.Report().LoadError()), 1);
        return 1;
    }
    try {
        // Both calls write the same filled report; --no-fields picks the second. Either may throw,
        // and the error text is then printed with exit code 1.
        if (o->Fields)
            issuer.Report().ExportFormPdf(o->OutPath);
        else
            issuer.Report().ExportPdf(o->OutPath);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("form: %1").arg(QString::fromUtf8(e.what())), 1);
    }
    // Reached only when the export did not throw, so a caller may take the path on standard output
    // as the sign of success.
    printSummary(*o, form, issuer.Report());
    return 0;
}

const Quorvel::Cli::CliCommand command("form", Usage, run);

} // namespace
