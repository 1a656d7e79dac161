/*
 * Carries out two commands of the command line program and returns their exit codes. The form
 * command reads a request, fills in missing formula values, fills the template and exports a PDF;
 * the template check lists a template's objects and compares them with those the form needs. Code
 * 2 stands for unusable arguments or input files, 1 for a form that could not be loaded or
 * exported or a template that lacks objects, and 0 for success. Errors go to stderr, results to
 * stdout.
 */
#include "formcommand.h"
#include "formuladisplay.h"
#include "programfolder.h"
#include "tformdatajson.h"
#include "tformgenerator.h"
#include "tformula.h"
#include "tpsedmodul.h"
#include "ttemplatecontract.h"
#include "ttemplateloader.h"
#include "versioninfo.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace Quorvel::Report {

const char *const FormCommandUsage =
    "form --kind ms|chn|xps --data REQUEST.json --out FORM.pdf [--template FILE] [--no-fields] [--json]"
    "   fill a submission form and write its PDF";
const char *const CheckTemplateCommandUsage =
    "check-template [--kind ms|chn|xps] FILE   list a template's objects and the form objects it lacks";

namespace {

// Upper and lower case are equal here; an unknown text gives nullopt, and the caller words the
// error.
std::optional<TFormKind> kindFromText(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"ms")
        return TFormKind::MS;
    if (lower == u"chn")
        return TFormKind::CHN;
    if (lower == u"xps")
        return TFormKind::XPS;
    return std::nullopt;
}

// Returns the code it is given, so a caller can report and leave in one statement.
int fail(const QString &text, int code = 2)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    return code;
}

// Masses and percentages as the tabs would show them, when the record does
// not bring its own.
void completeFromFormula(TFormData &data)
{
    // At most one of the two flags can be true, as each asks for its own kind; the choices between
    // MS and CHN below rely on that. An MS record marked as having an unknown formula is left
    // alone.
    const bool needMS = data.Kind == TFormKind::MS && !data.MS.UnknownFormula && !data.MS.Formula.isEmpty() &&
                        (data.MS.MonoMassIUPAC.isEmpty() || data.MS.MonoMassLowest.isEmpty());
    const bool needCHN = data.Kind == TFormKind::CHN && !data.CHN.Formula.isEmpty() &&
                         (data.CHN.CPercent.isEmpty() || data.CHN.HPercent.isEmpty() || data.CHN.NPercent.isEmpty());
    if (!needMS && !needCHN)
        return;
    // Created only if the program has no instance yet, and kept in this scope so that it lives
    // until the formula has been evaluated.
    std::unique_ptr<MS::TPSEDModul> tables;
    if (!MS::TPSEDModul::HasInstance())
        tables = std::make_unique<MS::TPSEDModul>();
    MS::TFormula formula;
    // A formula that cannot be parsed is no error here: the values stay empty and the form is
    // still made.
    if (!formula.Parse(needMS ? data.MS.Formula : data.CHN.Formula))
        return;
    if (needMS) {
        // Each value is tested by itself, so one supplied by the record is never overwritten. The
        // detour through float rounds the mass to single precision before it is formatted; between
        // 256 and 512 that means steps of about 0.00003.
        if (data.MS.MonoMassIUPAC.isEmpty())
            data.MS.MonoMassIUPAC = MS::FormulaDisplay::MassText(double(float(formula.MonoMassIUPAC())));
        if (data.MS.MonoMassLowest.isEmpty())
            data.MS.MonoMassLowest = MS::FormulaDisplay::MassText(double(float(formula.MonoMassLowest())));
    } else {
        const MS::TCompositionResult c = formula.Composition();
        if (data.CHN.CPercent.isEmpty())
            data.CHN.CPercent = MS::FormulaDisplay::PercentageText(c.C);
        if (data.CHN.HPercent.isEmpty())
            data.CHN.HPercent = MS::FormulaDisplay::PercentageText(c.H);
        if (data.CHN.NPercent.isEmpty())
            data.CHN.NPercent = MS::FormulaDisplay::PercentageText(c.N);
    }
}

} // namespace

int RunFormCommand(const QStringList &arguments)
{
    QString kindText, dataPath, outPath, templatePath;
    bool fields = true;
    bool json = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Takes the following argument and moves the index past it, so the loop does not see it
        // again. At the end of the list it gives an empty text: after --data or --out that leads
        // to the usage message, after --kind or --template it counts as not given.
        const auto value = [&]() -> QString { return i + 1 < arguments.size() ? arguments[++i] : QString(); };
        if (a == u"--kind")
            kindText = value();
        else if (a == u"--data")
            dataPath = value();
        else if (a == u"--out")
            outPath = value();
        else if (a == u"--template")
            templatePath = value();
        else if (a == u"--no-fields")
            fields = false;
        else if (a == u"--json")
            json = true;
        else
            return fail(QStringLiteral("form: unknown argument %1\nusage: quorvel-cli %2").arg(a, QLatin1String(FormCommandUsage)));
    }
    if (dataPath.isEmpty() || outPath.isEmpty())
        return fail(QStringLiteral("usage: quorvel-cli %1").arg(QLatin1String(FormCommandUsage)));

    QString error;
    std::optional<TFormData> data = TFormDataJson::ReadFile(dataPath, &error);
    if (!data)
        return fail(QStringLiteral("form: %1").arg(error));
    // The request already states its kind, so --kind only cross-checks it: ms with a CHN request
    // ends with code 2 before anything is written.
    if (!kindText.isEmpty()) {
        const auto kind = kindFromText(kindText);
        if (!kind)
            return fail(QStringLiteral("form: --kind must be ms, chn or xps"));
        if (*kind != data->Kind)
            return fail(QStringLiteral("form: %1 holds a %2 request, not %3")
                            .arg(dataPath, FormKindName(data->Kind), FormKindName(*kind)));
    }
    if (data->ProgramVersionText.isEmpty())
        data->ProgramVersionText = QStringLiteral("Quorvel MS Version ") + QLatin1String(VersionInfo::FileVersion);
    // Has to come before Fill, which puts the values of the record into the report.
    completeFromFormula(*data);
    if (templatePath.isEmpty())
        templatePath = ProgramFolder::DataFile(TemplateFileName(data->Kind));

    TFormReport report;
    TOrganisationSettings settings;
    // The report is filled in place and exported below. When the template did not load, the reason
    // is taken from the report.
    const TFilledForm form = TFormGenerator::Fill(report, templatePath, *data, settings);
    if (!form.Loaded)
        return fail(report.LoadError(), 1);
    // Export errors arrive as exceptions; they become a message and code 1 here instead of leaving
    // the command.
    try {
        if (fields)
            report.ExportFormPdf(outPath);
        else
            report.ExportPdf(outPath);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("form: %1").arg(QString::fromUtf8(e.what())), 1);
    }

    // Nothing is written to stdout before the export has succeeded, so a calling script finds
    // either a complete result or none.
    QTextStream out(stdout);
    if (json) {
        const QJsonObject summary{{QStringLiteral("pdf"), QFileInfo(outPath).absoluteFilePath()},
                                  {QStringLiteral("fileStem"), form.FileStem},
                                  {QStringLiteral("deliveryDate"), form.DeliveryDate},
                                  {QStringLiteral("recordText"), form.RecordText},
                                  {QStringLiteral("pdf417Payload"), form.PDF417Payload},
                                  {QStringLiteral("qrText"), form.QRText},
                                  {QStringLiteral("exportFileName"), report.Pdf.FileName}};
        // The compact form keeps the summary on a single line.
        out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << '\n';
    } else {
        out << QFileInfo(outPath).absoluteFilePath() << '\n' << "form file stem: " << form.FileStem << '\n';
    }
    return 0;
}

int RunCheckTemplateCommand(const QStringList &arguments)
{
    QString path;
    QString kindText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // A --kind without a value falls through to the usage message, as do a second file name
        // and any other option.
        if (arguments[i] == u"--kind" && i + 1 < arguments.size())
            kindText = arguments[++i];
        else if (path.isEmpty() && !arguments[i].startsWith(u"--"))
            path = arguments[i];
        else
            return fail(QStringLiteral("usage: quorvel-cli %1").arg(QLatin1String(CheckTemplateCommandUsage)));
    }
    if (path.isEmpty())
        return fail(QStringLiteral("usage: quorvel-cli %1").arg(QLatin1String(CheckTemplateCommandUsage)));
    std::optional<TFormKind> kind;
    if (!kindText.isEmpty()) {
        kind = kindFromText(kindText);
        if (!kind)
            return fail(QStringLiteral("check-template: --kind must be ms, chn or xps"));
    } else {
        // Without --kind the end of the file name decides, after the last suffix is removed. The
        // underscore is part of the match, so a name that merely ends in the same letters does not
        // count.
        const QString base = QFileInfo(path).completeBaseName().toUpper();
        for (TFormKind k : {TFormKind::CHN, TFormKind::XPS, TFormKind::MS})
            if (base.endsWith(u'_' + FormKindName(k)))
                kind = k;
        if (!kind)
            return fail(QStringLiteral("check-template: cannot tell the form from the file name; give --kind"));
    }
    QString error;
    const auto report = TTemplateLoader::LoadFile(path, &error);
    if (!report)
        return fail(QStringLiteral("check-template: %1").arg(error));

    QTextStream out(stdout);
    out << "objects of " << path << " (" << FormKindName(*kind) << " form):\n";
    for (const TReportObject *object : report->NamedObjects()) {
        // Name and kind are padded to 24 and 8 characters to line up the columns; longer names are
        // not cut and push the rest to the right.
        out << QStringLiteral("  %1 %2  x %3  y %4  w %5  h %6")
                   .arg(object->Name.leftJustified(24), KindName(object->Kind).leftJustified(8))
                   .arg(object->Rect.x(), 0, 'f', 1)
                   .arg(object->Rect.y(), 0, 'f', 1)
                   .arg(object->Rect.width(), 0, 'f', 1)
                   .arg(object->Rect.height(), 0, 'f', 1);
        if (!object->Visible)
            out << "  hidden";
        if (object->Editable)
            out << "  editable";
        // Zero means not rotated and is left out.
        if (object->Rotation)
            out << "  rotated " << object->Rotation;
        out << '\n';
    }
    const auto missing = TTemplateContract::Missing(*report, *kind);
    if (missing.isEmpty()) {
        out << "all " << TTemplateContract::Objects(*kind).size() << " form objects present\n";
        return 0;
    }
    out << "missing form objects:\n";
    for (const auto &entry : missing) {
        // A missing entry may still have an object of that name but of another kind; showing that
        // kind tells a wrong type from an absent object.
        const TReportObject *present = report->Find(entry.Name);
        out << "  " << entry.Name << " (" << KindName(entry.Kind) << ")";
        if (present)
            out << ": present as " << KindName(present->Kind);
        out << '\n';
    }
    // The listing is complete, yet the code differs from 0 so that a script can notice the missing
    // objects.
    return 1;
}

} // namespace Quorvel::Report
