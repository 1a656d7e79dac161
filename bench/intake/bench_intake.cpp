// Reading an issued MS form back in-process: the mailed PDF and a 300 dpi
// A4 scan, once as the 8-bit grayscale PNG a scanner in gray mode writes and
// once as the RGB PNG that pdftoppm -gray writes (three equal channels, three
// times the data to inflate). Beside them,
// zxing-cpp's own command-line reader ZXingReader on the same page images,
// as a process: once as it starts by default, once told the three formats
// and kept from turning or scaling the page.
#include "tformdatajson.h"
#include "tformintake.h"
#include "tformissuer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Quorvel;

namespace {

// Times readings of one form that is issued here from a fixture request, so the benchmarks all
// work on the same pages. The first call of form() issues the PDF and makes the page images,
// before the timed loop of whichever benchmark asks first; later ones share them. One helper calls
// the intake in this process, the other starts ZXingReader anew in each iteration, so its times
// include the process start. Both report how many codes they found, which shows whether two
// timings stand for the same work. main has to set the environment before the Qt application
// exists.
QString sourceFile(const QString &relative)
{
    return QDir(QStringLiteral(QUORVEL_SOURCE_DIR)).filePath(relative);
}

// Ends the whole benchmark when the program cannot be started, runs longer than 120 s or returns a
// non-zero code. waitForFinished also returns false for a program that never started, so a missing
// pdftoppm is caught here.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

// The form and its page images, made once.
struct TForm {
    // The directory is deleted with this object, so the paths below hold only as long as the TForm
    // lives.
    QTemporaryDir Dir;
    QString Pdf, Page200, Scan300, Scan300Rgb;

    TForm()
    {
        QString error;
        const auto request =
            Issuing::TFormDataJson::ReadFile(sourceFile(QStringLiteral("tests/report/fixtures/request_ms.json")), &error);
        if (!request)
            qFatal("%s", qPrintable(error));
        Pdf = Dir.filePath(QStringLiteral("ABC_0820_1AB-17.pdf"));
        Issuing::TFormIssuer issuer;
        issuer.Fill(*request, sourceFile(QStringLiteral("data/templates/QuorvelMS_MS.fr3")));
        issuer.Report().ExportFormPdf(Pdf);
        // With -singlefile pdftoppm writes the first page only and adds no page number, so the
        // root page200 becomes exactly page200.png, the name stored below.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), Pdf, Dir.filePath(QStringLiteral("page200"))});
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), Pdf,
                                         Dir.filePath(QStringLiteral("scan300"))});
        Page200 = Dir.filePath(QStringLiteral("page200.png"));
        Scan300Rgb = Dir.filePath(QStringLiteral("scan300.png"));
        Scan300 = Dir.filePath(QStringLiteral("scan300-gray.png"));
        // The conversion leaves one byte a pixel. A scan that could not be loaded is a null image,
        // whose save fails, so that case ends here too.
        if (!QImage(Scan300Rgb).convertToFormat(QImage::Format_Grayscale8).save(Scan300))
            qFatal("the grayscale scan cannot be written");
    }
};

const TForm &form()
{
    // Built at the first call and not at program start, so main has set the environment and
    // created the application by then.
    static const TForm made;
    return made;
}

void readInProcess(benchmark::State &state, const QString &path)
{
    Intake::TDepartmentPages pages;
    pages.Set(Intake::TIntakeKind::MS, QStringLiteral("https://ms.chem.example.org/"));
    // The intake is set up once outside the loop; only ReadFile is timed.
    const Intake::TFormIntake intake(pages);
    qsizetype codes = 0;
    for (auto _ : state) {
        const Intake::TIntakeResult result = intake.ReadFile(path);
        // Anything but one record without problems stops the benchmark with an error, so the time
        // of a failed reading is not reported. SkipWithError does not leave the function by
        // itself, hence the return.
        if (result.Records.size() != 1 || !result.Records.first().Problems.isEmpty()) {
            state.SkipWithError("the form did not read back without problems");
            return;
        }
        codes = result.Records.first().Codes.size();
    }
    state.counters["codes"] = double(codes);
}

void readWithZXingReader(benchmark::State &state, const QString &path, const QStringList &options)
{
    qsizetype codes = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("ZXingReader"), options + QStringList{path});
        process.waitForFinished(120000);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("ZXingReader ended abnormally");
            return;
        }
        // The leading line feed counts the label only at the start of a line, not inside a decoded
        // text on the same line: "Text: a\nFormat: QRCode\n" gives 1.
        codes = QString::fromUtf8(process.readAllStandardOutput()).count(QStringLiteral("\nFormat:"));
    }
    state.counters["codes"] = double(codes);
}

// The three formats form a single argument, separated by commas.
const QStringList Restricted{QStringLiteral("-format"), QStringLiteral("Code128,PDF417,QRCode"), QStringLiteral("-norotate"),
                             QStringLiteral("-noscale")};

void BM_MailedPdf(benchmark::State &state) { readInProcess(state, form().Pdf); }
void BM_Scan300(benchmark::State &state) { readInProcess(state, form().Scan300); }
void BM_Scan300Rgb(benchmark::State &state) { readInProcess(state, form().Scan300Rgb); }
void BM_ZXingReaderDefault_Page200(benchmark::State &state) { readWithZXingReader(state, form().Page200, {}); }
void BM_ZXingReaderDefault_Scan300(benchmark::State &state) { readWithZXingReader(state, form().Scan300, {}); }
void BM_ZXingReaderRestricted_Page200(benchmark::State &state) { readWithZXingReader(state, form().Page200, Restricted); }
void BM_ZXingReaderRestricted_Scan300(benchmark::State &state) { readWithZXingReader(state, form().Scan300, Restricted); }
void BM_ZXingReaderRestricted_Scan300Rgb(benchmark::State &state)
{
    readWithZXingReader(state, form().Scan300Rgb, Restricted);
}

} // namespace

// Wall-clock time is used because the CPU time of this process leaves out the work of child
// processes. The minimum of 3 s gives slow readings several iterations to average over.
BENCHMARK(BM_MailedPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Scan300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Scan300Rgb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ZXingReaderDefault_Page200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ZXingReaderDefault_Scan300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ZXingReaderRestricted_Page200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ZXingReaderRestricted_Scan300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ZXingReaderRestricted_Scan300Rgb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char **argv)
{
    // Only an unset or empty variable is filled in, so a caller can still choose another platform.
    // The QGuiApplication constructor reads it, so it must be set before.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmarks lie apart from the programs: the intake's code reader is the build's.
    if (qEnvironmentVariableIsEmpty("QUORVEL_CODEREADER"))
        qputenv("QUORVEL_CODEREADER", QUORVEL_CODEREADER);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
