// quorvel-cli check-template: lists a template's objects and the objects of
// its form that it lacks (exit code 1 when any is missing).
#include "clicommand.h"
#include "ttemplatecontract.h"
#include "ttemplateloader.h"

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace Quorvel::Issuing;
using namespace Quorvel::Report;

const char *const Usage =
    "check-template [--kind ms|chn|xps] FILE   list a template's objects and the form objects it lacks";

// Returns the code it is given, so a caller can end with "return fail(...)". The default of 2
// keeps a check that could not be made apart from the 1 that run returns for a template lacking
// objects.
int fail(const QString &text, int code = 2)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    return code;
}

int run(const QStringList &arguments)
{
    QString path;
    QString kindText;
    // Takes one path and an optional --kind. A second path, another option starting with two
    // dashes, or a --kind without a value behind it ends in the usage line.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--kind" && i + 1 < arguments.size())
            kindText = arguments[++i];
        else if (path.isEmpty() && !arguments[i].startsWith(u"--"))
            path = arguments[i];
        else
            return fail(QStringLiteral("usage: quorvel-cli %1").arg(QLatin1String(Usage)));
    }
    if (path.isEmpty())
        return fail(QStringLiteral("usage: quorvel-cli %1").arg(QLatin1String(Usage)));
    std::optional<TFormKind> kind;
    if (!kindText.isEmpty()) {
        kind = FormKindFromText(kindText);
        if (!kind)
            return fail(QStringLiteral("check-template: --kind must be ms, chn or xps"));
    } else {
        // Only the last suffix is cut off and the rest is put in upper case, so order_v1.2_chn.xml
        // gives ORDER_V1.2_CHN and ends with the CHN name. The underscore is part of the match: a
        // file called just chn.xml is not recognised and needs --kind.
        const QString base = QFileInfo(path).completeBaseName().toUpper();
        for (TFormKind k : {TFormKind::CHN, TFormKind::XPS, TFormKind::MS})
            if (base.endsWith(u'_' + FormKindName(k)))
                kind = k;
        if (!kind)
            return fail(QStringLiteral("check-template: cannot tell the form from the file name; give --kind"));
    }
    QString error;
    // When nothing is loaded, the reason is in error, which is printed instead of a list.
    const auto report = TTemplateLoader::LoadFile(path, &error);
    if (!report)
        return fail(QStringLiteral("check-template: %1").arg(error));

    QTextStream out(stdout);
    out << "objects of " << path << " (" << FormKindName(*kind) << " form):\n";
    for (const TReportObject *object : report->NamedObjects()) {
        // Padding lines up the columns but cuts nothing: a name longer than 24 characters pushes
        // the rest of its line to the right.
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
        // Looks by name alone, whereas the contract also names a kind. An entry can therefore be
        // listed as missing although an object of that name exists, and the line then adds the
        // kind that was found.
        const TReportObject *present = report->Find(entry.Name);
        out << "  " << entry.Name << " (" << KindName(entry.Kind) << ")";
        if (present)
            out << ": present as " << KindName(present->Kind);
        out << '\n';
    }
    return 1;
}

const Quorvel::Cli::CliCommand command("check-template", Usage, run);

} // namespace
