/*
 * Runs the formula command of quorvel-cli as a separate process and checks its exit code, standard
 * output and standard error. Formulas go in either as arguments or through standard input, and
 * JSON output is taken apart into one object per line before its fields are checked. Exit code 1
 * stands for a run with an invalid formula in it, 2 for a wrong option value. Larger samples are
 * compared line by line with stored output under two locales, for which the test changes its own
 * environment around the call.
 */
#include "cliprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestSupport::CliPath;
using TestSupport::CliRun;
using TestSupport::RunProgram;

// A line that is not a JSON object becomes an empty object and still counts, so stray text shows
// up as a wrong size or as missing keys.
QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            objects << QJsonDocument::fromJson(line).object();
    return objects;
}

} // namespace

class TestCliFormula : public QObject
{
    Q_OBJECT

private slots:
    void jsonCarriesExactlyTheAgreedKeys();
    void formulasFromStandardInput();
    void plainOutputUsesTheDisplayRules();
    void missingTablesStopWithExitCodeZero();
    void isotopePatternWithItsOptions();
    void streamedOutputIsTheAgreedOutput_data();
    void streamedOutputIsTheAgreedOutput();
    void plainOutputEchoesTheInputVerbatim();
};

void TestCliFormula::jsonCarriesExactlyTheAgreedKeys()
{
    const CliRun run = RunProgram(CliPath(), {"formula", "--json", "C6H12O6", "Xy2O"});
    QCOMPARE(run.exitCode, 1); // one formula was invalid
    const QList<QJsonObject> results = jsonLines(run.out);
    QCOMPARE(results.size(), 2);

    const QJsonObject glucose = results[0];
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the complete
    // list makes an added key fail too, so a new output field needs a change here.
    QCOMPARE(glucose.keys(), (QStringList{"averageMass", "charge", "composition", "input", "monoMassIUPAC",
                                          "monoMassLowest", "ok", "text"}));
    QCOMPARE(glucose["input"].toString(), QStringLiteral("C6H12O6"));
    QCOMPARE(glucose["ok"].toBool(), true);
    QCOMPARE(glucose["text"].toString(), QStringLiteral("C6 H12 O6"));
    QCOMPARE(glucose["charge"].toInt(), 0);
    // The expected mass is summed from the isotope masses: 72 + 12.0939003852 + 95.9694877326 =
    // 180.0633881178. QCOMPARE allows doubles only a tiny relative difference, so the isotope
    // table must carry these same digits.
    QCOMPARE(glucose["monoMassIUPAC"].toDouble(), 6 * 12.0 + 12 * 1.0078250321 + 6 * 15.9949146221);
    // N is listed although glucose contains none, so readers of the output can rely on C, H and N
    // being there.
    QCOMPARE(glucose["composition"].toObject().keys(), (QStringList{"C", "H", "N", "O"}));
    // The share is a fraction of 1, not a percentage: 0.40001 here is what the plain output shows
    // as 40.00 %.
    QVERIFY(qAbs(glucose["composition"].toObject()["C"].toDouble() - 0.40001) < 1e-5);

    const QJsonObject unknown = results[1];
    QCOMPARE(unknown.keys(), (QStringList{"errorCaption", "errorMessage", "input", "ok"}));
    QCOMPARE(unknown["ok"].toBool(), false);
    QCOMPARE(unknown["errorCaption"].toString(), QStringLiteral("Non Existing Element"));
    QCOMPARE(unknown["errorMessage"].toString(), QStringLiteral("Error: Xy2 is no Element!"));
}

void TestCliFormula::formulasFromStandardInput()
{
    // No formula is among the arguments, so the command has to read them from standard input, one
    // per line.
    const CliRun run = RunProgram(CliPath(), {"formula", "--json"}, "CH4\n(C12H22O11)2\nCH3COO-\n");
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> results = jsonLines(run.out);
    QCOMPARE(results.size(), 3);
    // The factor after the bracket applies to each count inside it: 12, 22 and 11 times 2 give 24,
    // 44 and 22.
    QCOMPARE(results[1]["text"].toString(), QStringLiteral("C24 H44 O22"));
    QCOMPARE(results[2]["charge"].toInt(), -1);
}

void TestCliFormula::isotopePatternWithItsOptions()
{
    // Qz is no element. It must turn the exit code to 1 without suppressing the pattern of Br2
    // before it.
    const CliRun run = RunProgram(CliPath(), {"formula", "--pattern", "--json", "--threshold", "5", "Br2", "Qz"});
    QCOMPARE(run.exitCode, 1);
    const QList<QJsonObject> results = jsonLines(run.out);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].keys(), (QStringList{"input", "ok", "peaks"}));
    const QJsonArray peaks = results[0]["peaks"].toArray();
    QCOMPARE(peaks.size(), 3); // 79Br2, 79Br81Br, 81Br2
    // The mixed peak can arise in two ways and is therefore the highest, scaled to 100. With
    // natural abundances of about 50.7 % and 49.3 %, the 79Br2 peak is 0.507 / (2 * 0.493) of it,
    // about 51.4.
    QCOMPARE(peaks[1].toObject()["intensity"].toDouble(), 100.0);
    QVERIFY(qAbs(peaks[0].toObject()["intensity"].toDouble() - 51.4) < 0.5);
    QCOMPARE(results[1]["ok"].toBool(), false);

    const CliRun plain = RunProgram(CliPath(), {"formula", "--pattern", "--window", "0.5", "C6H8+2"});
    QCOMPARE(plain.exitCode, 0);
    QVERIFY2(plain.out.contains("m/z"), plain.out.constData());
    // The position is mass over charge with the lost electrons taken off: C6H8 weighs 80.0626,
    // less two electrons 80.0615, and half of that is 40.0308. Without the electrons it would read
    // 40.0313.
    QVERIFY2(plain.out.contains("40.0308     100.00"), plain.out.constData());

    const CliRun wrong = RunProgram(CliPath(), {"formula", "--pattern", "--threshold", "-1", "C"});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.err.contains("--threshold needs a number"));
}

void TestCliFormula::plainOutputUsesTheDisplayRules()
{
    const CliRun run = RunProgram(CliPath(), {"formula", "C6H12O6"});
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    // Plain output follows the decimal separator of the system locale, so the expected text is put
    // together with it: 180.0634 or 180,0634.
    const QString point = QLocale::system().decimalPoint();
    QVERIFY2(out.contains(QStringLiteral("180") + point + QStringLiteral("0634")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("C 40") + point + QStringLiteral("00 %")), qPrintable(out));
}

void TestCliFormula::missingTablesStopWithExitCodeZero()
{
    QTemporaryDir folder;
    // The copy stands alone in an empty folder, so the tables the program needs are not beside it.
    const QString lonely = QDir(folder.path()).filePath(QStringLiteral("quorvel-cli"));
    QVERIFY(QFile::copy(CliPath(), lonely));
    QFile::setPermissions(lonely, QFile::permissions(CliPath()));
    const CliRun run = RunProgram(lonely, {"formula", "CH4"});
    // The exit code is 0 even though nothing was calculated, so only the message on standard error
    // and the empty output tell this case from success.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains("missing 'ISOTOPE.csv' - program must terminate!"), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// The fixture holds generated formulas and awkward lines (control characters,
// quotes, invalid UTF-8, a byte order mark, CR LF, no last line feed, errors
// of every kind); the expected files are the output of the command before it
// streamed its input and output, with the stricter rules since (a text without
// an element is an error, subscript digits are digits).
void TestCliFormula::streamedOutputIsTheAgreedOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringList{"formula"} << QByteArray("C.UTF-8") << "formulas.plain.expected";
    QTest::newRow("json") << QStringList{"formula", "--json"} << QByteArray("C.UTF-8") << "formulas.json.expected";
    QTest::newRow("plain, decimal comma") << QStringList{"formula"} << QByteArray("de_DE.UTF-8")
                                          << "formulas.plain.de_DE.expected";
    // Shares its expected file with the other JSON row, because JSON numbers keep the decimal
    // point whatever the locale; the plain output has a file for each locale.
    QTest::newRow("json, decimal comma") << QStringList{"formula", "--json"} << QByteArray("de_DE.UTF-8")
                                         << "formulas.json.expected";
}

void TestCliFormula::streamedOutputIsTheAgreedOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, locale);
    QFETCH(QString, expected);
    const QDir fixtures(QStringLiteral(QUORVEL_TEST_SOURCE_DIR "/tests/cli/fixtures"));
    QFile input(fixtures.filePath(QStringLiteral("formulas.txt")));
    QFile wanted(fixtures.filePath(expected));
    QVERIFY(input.open(QIODevice::ReadOnly));
    QVERIFY(wanted.open(QIODevice::ReadOnly));

    const QByteArray saved = qgetenv("LC_ALL");
    // Set in the test's own environment for the child to inherit, and put back before the first
    // check, since a failing QCOMPARE leaves the function at once.
    qputenv("LC_ALL", locale);
    const CliRun run = RunProgram(CliPath(), arguments, input.readAll());
    qputenv("LC_ALL", saved);
    QCOMPARE(run.exitCode, 1); // the fixture holds invalid formulas
    const QList<QByteArray> got = run.out.split('\n');
    const QList<QByteArray> want = wanted.readAll().split('\n');
    // Comparing up to the shorter length first lets a failure name the first differing line,
    // counted from 1. The size check afterwards catches lines that are missing or added at the
    // end.
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        QVERIFY2(got[i] == want[i], qPrintable(QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromUtf8(got[i]))));
    QCOMPARE(got.size(), want.size());
}

void TestCliFormula::plainOutputEchoesTheInputVerbatim()
{
    // %1 and %2 are the place markers of QString::arg. An input pasted into a format string before
    // other values would have them replaced, so the echoed line must still contain both.
    const CliRun run = RunProgram(CliPath(), {"formula"}, "C%1H4%2\n");
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    // Guards the indexed access below, as a shorter output would make it run past the end of the
    // list.
    QVERIFY(lines.size() > 3);
    QCOMPARE(lines[0], QByteArray("C%1H4%2"));
    QCOMPARE(lines[2], QByteArray("  charge:                     0"));
}

QTEST_GUILESS_MAIN(TestCliFormula)
#include "tst_cli_formula.moc"
