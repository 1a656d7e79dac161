// One MS form from template to PDF: load, fill, prepare (font fitting) and
// export, as a generation followed by the silent export does it.
#include "tformdatajson.h"
#include "tformissuer.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Quorvel::Issuing;
using Quorvel::Report::TFormReport;

namespace {

// Times three growing stretches of the same work: loading the template, loading with filling and
// preparing, and the whole way to the PDF. Each iteration makes a new report or issuer, so no
// object carries a loaded template over to the next one. The request is read from its fixture once
// and then shared.
QString sourceFile(const QString &relative)
{
    return QDir(QStringLiteral(QUORVEL_SOURCE_DIR)).filePath(relative);
}

// The static keeps the parsed request for the whole run, so the returned reference stays valid. A
// fixture that cannot be read ends the program with the reader's message.
const TFormData &request()
{
    static const TFormData data = [] {
        QString error;
        auto read = TFormDataJson::ReadFile(sourceFile(QStringLiteral("tests/report/fixtures/request_ms.json")), &error);
        if (!read)
            qFatal("%s", qPrintable(error));
        return *read;
    }();
    return data;
}

void BM_LoadTemplate(benchmark::State &state)
{
    const QString path = sourceFile(QStringLiteral("data/templates/QuorvelMS_MS.fr3"));
    for (auto _ : state) {
        TFormReport report;
        benchmark::DoNotOptimize(report.LoadTemplate(path));
    }
}

void BM_LoadAndFill(benchmark::State &state)
{
    const QString path = sourceFile(QStringLiteral("data/templates/QuorvelMS_MS.fr3"));
    for (auto _ : state) {
        TFormIssuer issuer;
        benchmark::DoNotOptimize(issuer.Fill(request(), path));
        issuer.Report().Prepare();
    }
}

void BM_MSFormToPdf(benchmark::State &state)
{
    const QString path = sourceFile(QStringLiteral("data/templates/QuorvelMS_MS.fr3"));
    QTemporaryDir dir;
    // Every iteration exports to this one path, so the directory does not fill up however many
    // iterations run.
    const QString pdf = dir.filePath(QStringLiteral("ABC_0820_1AB-17.pdf"));
    for (auto _ : state) {
        TFormIssuer issuer;
        issuer.Fill(request(), path);
        issuer.Report().ExportFormPdf(pdf);
    }
}

} // namespace

BENCHMARK(BM_LoadTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MSFormToPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before the application is constructed, which picks its platform from this
    // variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
