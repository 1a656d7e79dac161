// The rules that decide whether a submission can be issued, for each kind,
// without a window or a server: what is missing (in the captions the window
// marks red), the class limits, and what a record from outside is completed
// with.
#include "tpsedmodul.h"
#include "tsubmission.h"

#include <QDir>
#include <QLocale>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using namespace Quorvel::Issuing;

namespace {

// One departure from a complete submission and what it must lead to. checkCases builds a fresh
// submission, applies the change and compares the captions reported as missing, so a case
// describes only its difference from the complete form.
struct Case {
    // Appears only in the failure text, where it tells which case of a table broke.
    const char *name;
    // Gets the submission by reference, so it can alter single fields or replace the whole object,
    // as the "nothing given" cases do.
    std::function<void(TSubmission &)> change;
    // The captions in the order Missing() reports them, since string lists compare item by item.
    // An empty list means that the submission must count as complete.
    QStringList missing;
};

// As the window's user 1AB leaves a complete MS tab.
TSubmission completeMS()
{
    // The base for the MS cases. Comment, Separation and the dissolved fields are left alone,
    // which shows that they are not demanded unless another field calls for them.
    TSubmission s(TFormKind::MS);
    TMSSample &ms = s.MS();
    ms.SampleName = QStringLiteral("1AB-17");
    ms.Formula = QStringLiteral("C6H12O6");
    ms.Toxicity = QStringLiteral("irritant");
    ms.Properties = QStringLiteral("hygroscopic\nlight sensitive");
    ms.Solvents = QStringLiteral("Methanol (MeOH)");
    ms.Purification = QStringLiteral("column chromatography");
    ms.MeltBoil = QStringLiteral("don't know");
    // 0 is a real answer here and -1 stands for no choice, so a test for "non-zero" would wrongly
    // report this field as missing.
    ms.MeOH = 0;
    ms.Request = QStringLiteral("Mass (± 0.2 Da)");
    // These two flags are kept beside the texts and are not derived when the texts are assigned by
    // hand. Without them the form would be incomplete although Formula and Request are filled.
    s.FormulaValid = true;
    s.RequestChosen = true;
    return s;
}

TSubmission completeCHN()
{
    // CHN needs far less than MS: name, valid formula, toxicity and properties. RequestChosen is
    // not set because no request is demanded for this kind.
    TSubmission s(TFormKind::CHN);
    TCHNSample &chn = s.CHN();
    chn.SampleName = QStringLiteral("1AB-C17");
    chn.Formula = QStringLiteral("C6H12O6");
    chn.Toxicity = QStringLiteral("irritant");
    chn.Properties = QStringLiteral("hygroscopic");
    s.FormulaValid = true;
    return s;
}

TSubmission completeXPS()
{
    // No formula flag is set, as XPS asks for elements instead of an empirical formula.
    TSubmission s(TFormKind::XPS);
    TXPSSample &xps = s.XPS();
    xps.SampleName = QStringLiteral("1AB-F(3)");
    xps.Structure = 1;
    xps.Conductive = 2;
    // Like MeOH in the MS form, choice 0 counts as answered; only -1 is reported as missing.
    xps.DataAnalysis = 0;
    xps.Toxicity = QStringLiteral("not toxic");
    xps.Properties = QStringLiteral("air sensitive");
    xps.Elements = QStringLiteral("C, N, Pt");
    xps.DataFormat = QStringLiteral("VAMAS (*.vms)");
    return s;
}

// Takes the builder rather than a finished submission, so that no change leaks from one case into
// the next. A failing check returns from this function, which ends the table at the first broken
// case; the calling slots therefore do nothing after the call.
void checkCases(const std::function<TSubmission()> &complete, const QList<Case> &cases)
{
    for (const Case &c : cases) {
        TSubmission s = complete();
        c.change(s);
        // The lists are compared whole, so an extra caption or a different order fails just as a
        // missing caption does. The message prints both lists, joined with "|".
        QVERIFY2(s.Missing() == c.missing,
                 qPrintable(QStringLiteral("%1: missing [%2], expected [%3]")
                                .arg(QLatin1String(c.name), s.Missing().join(u'|'), c.missing.join(u'|'))));
        // Ties the two answers together: IsComplete() has to be true exactly when no caption is
        // expected.
        QCOMPARE(s.IsComplete(), c.missing.isEmpty());
    }
}

QString localised(QString number)
{
    // Numbers in the record are written with the decimal point of the system, so expectations must
    // follow it: with a decimal comma, "0.01" becomes "0,01". The parameter is a copy because
    // replace() changes the string in place.
    return number.replace(u'.', QLocale::system().decimalPoint());
}

// A request that demands a comment from the user. It contains a non-ASCII sign, so it is turned
// into a QString with fromUtf8() where it is used. The text must stay exact, since
// recordFromOutside expects the demand to be derived from it.
const char *const CommentedRequest = "Accurate Mass (± 0.005 Da) \n * See Comment *";

} // namespace

// Completeness and class limits are tested on submissions filled by hand, as the window would
// leave them. The last two slots go through FromRecord() and Complete() instead, where the
// submission works out or takes over values itself.
class TestSubmission : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase once before the first test, and the member keeps the object
        // alive for all of them. The data directory is found through the environment variable; if
        // it is unset, the path resolves against the current directory.
        tables_ = std::make_unique<MS::TPSEDModul>(
            QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("data")));
    }

    void msCompleteness()
    {
        // The name cases mark the boundary: "1AB-" with 4 characters is missing, "1AB-1" with 5 is
        // enough. The dependent fields come in pairs, once with the demand unmet and once with it
        // met.
        checkCases(completeMS, {
            {"complete", [](TSubmission &) {}, {}},
            {"name of 4 characters", [](TSubmission &s) { s.MS().SampleName = QStringLiteral("1AB-"); },
             {"Sample Name"}},
            {"name of 5 characters", [](TSubmission &s) { s.MS().SampleName = QStringLiteral("1AB-1"); }, {}},
            {"no formula", [](TSubmission &s) { s.FormulaValid = false; }, {"Empirical Formula"}},
            {"no weight",
             [](TSubmission &s) {
                 // With an unknown formula the same invalid flag is reported under the caption for
                 // the weight, not under the one for the formula. Both lines are needed to reach
                 // that caption.
                 s.MS().UnknownFormula = true;
                 s.FormulaValid = false;
             },
             {"Approx. Molecular Weight"}},
            {"no toxicity", [](TSubmission &s) { s.MS().Toxicity.clear(); }, {"Toxicity (4)"}},
            {"no property", [](TSubmission &s) { s.MS().Properties.clear(); }, {"Properties (4)"}},
            {"no solvent", [](TSubmission &s) { s.MS().Solvents.clear(); }, {"Sample is soluble in: (4)"}},
            {"no purification", [](TSubmission &s) { s.MS().Purification.clear(); }, {"Purification"}},
            {"no melting or boiling point", [](TSubmission &s) { s.MS().MeltBoil.clear(); }, {"melts/boils"}},
            {"no methanol choice", [](TSubmission &s) { s.MS().MeOH = -1; },
             {"Methanol (crucial for sample processing)"}},
            {"dissolved in nothing at no concentration", [](TSubmission &s) { s.MS().Dissolved = true; },
             {"Sample is dissolved in: (2)", "Concentration"}},
            {"dissolved at concentration 0",
             [](TSubmission &s) {
                 // The solvent is given so that only the concentration can fail. "0" is not empty,
                 // yet it counts as missing: the value is judged as a number.
                 s.MS().Dissolved = true;
                 s.MS().DissolvedIn = QStringLiteral("Methanol (MeOH)");
                 s.MS().Concentration = QStringLiteral("0");
             },
             {"Concentration"}},
            {"dissolved at concentration 0.01",
             [](TSubmission &s) {
                 s.MS().Dissolved = true;
                 s.MS().DissolvedIn = QStringLiteral("Methanol (MeOH)");
                 // Written as the system's locale writes it, because the field is text that has to
                 // be read as a number. Any value this far above 0 suffices.
                 s.MS().Concentration = localised(QStringLiteral("0.01"));
             },
             {}},
            {"not dissolved: the concentration plays no part",
             [](TSubmission &s) { s.MS().Concentration = QStringLiteral("0"); }, {}},
            {"no request",
             [](TSubmission &s) {
                 // Flag and text are cleared together, the state in which no request has been
                 // ticked.
                 s.RequestChosen = false;
                 s.MS().Request.clear();
             },
             {"Request for: (1)"}},
            {"comment demanded and missing",
             [](TSubmission &s) {
                 // The flag is set by hand here, as the window would do it. The comment is still
                 // empty, so the demand is unmet.
                 s.CommentRequired = true;
                 s.MS().Request = QString::fromUtf8(CommentedRequest);
             },
             {"Comment/Info for the Operator"}},
            {"comment demanded and given",
             [](TSubmission &s) {
                 // The request stays the plain one of completeMS, and a non-empty comment is
                 // enough to satisfy the flag.
                 s.CommentRequired = true;
                 s.MS().Comment = QStringLiteral("new compound, needed for the paper");
             },
             {}},
            {"separation without parameters", [](TSubmission &s) { s.MS().Separation = QStringLiteral("LC"); },
             {"Separation Parameters"}},
            {"separation with parameters",
             [](TSubmission &s) {
                 // Choosing a separation makes its parameters mandatory. With Separation empty, as
                 // in completeMS, ChroParams may stay empty too.
                 s.MS().Separation = QStringLiteral("LC");
                 s.MS().ChroParams = QStringLiteral("C18");
             },
             {}},
            {"return, scheme and methods play no part",
             [](TSubmission &s) {
                 s.MS().SampleReturn = true;
                 s.MS().Methods = QStringLiteral("ESI");
                 // The pixels are left uninitialised, as only the presence of a picture matters to
                 // this case.
                 s.MS().Scheme = QImage(2, 2, QImage::Format_RGB32);
             },
             {}},
            {"nothing given", [](TSubmission &s) { s = TSubmission(TFormKind::MS); },
             {"Sample Name", "Empirical Formula", "Toxicity (4)", "Properties (4)", "Sample is soluble in: (4)",
              "Purification", "melts/boils", "Methanol (crucial for sample processing)", "Request for: (1)"}},
        });
    }

    void chnCompleteness()
    {
        // The same name and class rules as for MS, but a smaller set of captions: the "nothing
        // given" case expects four of them where MS expects nine.
        checkCases(completeCHN, {
            {"complete", [](TSubmission &) {}, {}},
            {"name of 4 characters", [](TSubmission &s) { s.CHN().SampleName = QStringLiteral("1AB-"); },
             {"Sample Name"}},
            {"no formula", [](TSubmission &s) { s.FormulaValid = false; }, {"Empirical Formula"}},
            {"no toxicity", [](TSubmission &s) { s.CHN().Toxicity.clear(); }, {"Toxicity (4)"}},
            {"no property", [](TSubmission &s) { s.CHN().Properties.clear(); }, {"Properties (4)"}},
            {"the wishes play no part",
             [](TSubmission &s) {
                 // All four wishes are switched on at once, so the case fails if any of them
                 // starts to influence completeness.
                 s.CHN().OnRequest = true;
                 s.CHN().SampleReturn = true;
                 s.CHN().Encapsulate = true;
                 s.CHN().DoubleMeasurement = true;
             },
             {}},
            {"nothing given", [](TSubmission &s) { s = TSubmission(TFormKind::CHN); },
             {"Sample Name", "Empirical Formula", "Toxicity (4)", "Properties (4)"}},
        });
    }

    void xpsCompleteness()
    {
        // The three single choices are undone with -1 and the texts by clearing them. Each case
        // removes one answer and expects exactly one caption.
        checkCases(completeXPS, {
            {"complete", [](TSubmission &) {}, {}},
            {"name of 4 characters", [](TSubmission &s) { s.XPS().SampleName = QStringLiteral("1AB-"); },
             {"Sample Name"}},
            {"no structure", [](TSubmission &s) { s.XPS().Structure = -1; }, {"Structure of Sample"}},
            {"no conductivity", [](TSubmission &s) { s.XPS().Conductive = -1; }, {"Sample is Conductive"}},
            {"no toxicity", [](TSubmission &s) { s.XPS().Toxicity.clear(); }, {"Toxicity (4)"}},
            {"no property", [](TSubmission &s) { s.XPS().Properties.clear(); }, {"Properties (4)"}},
            {"no elements", [](TSubmission &s) { s.XPS().Elements.clear(); }, {"Select Elements"}},
            {"no data format", [](TSubmission &s) { s.XPS().DataFormat.clear(); }, {"Send Data as (1)"}},
            {"no data analysis", [](TSubmission &s) { s.XPS().DataAnalysis = -1; }, {"Data Analysis"}},
            {"count, return, experiments and comment play no part",
             [](TSubmission &s) {
                 s.XPS().NoSamples = 6;
                 s.XPS().SampleReturn = true;
                 // Empty experiments and an empty comment are acceptable, in contrast to Elements
                 // and DataFormat, which are reported once cleared.
                 s.XPS().AddExperiments.clear();
                 s.XPS().Comment.clear();
             },
             {}},
        });
    }

    void classLimits_data()
    {
        // The kind travels as an int and is cast back in classLimits. The field is a name that the
        // test looks up to find the text to fill, and an empty refusal means that the selection is
        // allowed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("refusal");
        const auto ms = int(TFormKind::MS), chn = int(TFormKind::CHN), xps = int(TFormKind::XPS);
        // Shared by the fields with this wording only. The others word their refusal differently,
        // down to "2 selection" and "2 selections", and are written out because the comparison is
        // exact.
        const QString classes = QStringLiteral("Not more than 4 selections allowed!");
        QTest::newRow("MS toxicity 4") << ms << "toxicity" << 4 << "";
        // A refusal is the caption, a colon and the limit text. Rows at the limit and one above it
        // pin the boundary: 4 pass, 5 are refused.
        QTest::newRow("MS toxicity 5") << ms << "toxicity" << 5 << "Toxicity (4): " + classes;
        QTest::newRow("MS properties 5") << ms << "properties" << 5 << "Properties (4): " + classes;
        QTest::newRow("MS solvents 5") << ms << "solvents" << 5 << "Sample is soluble in: (4): " + classes;
        QTest::newRow("MS dissolved in 2") << ms << "dissolvedIn" << 2 << "";
        QTest::newRow("MS dissolved in 3")
            << ms << "dissolvedIn" << 3 << "Sample is dissolved in: (2): Not more than 2 selection allowed!";
        QTest::newRow("MS methods 3") << ms << "methods" << 3
                                      << "Analogous samples have successfully been measured with: (2): Not more "
                                         "than 2 selections allowed!";
        QTest::newRow("CHN toxicity 5") << chn << "toxicity" << 5 << "Toxicity (4): " + classes;
        QTest::newRow("CHN properties 4") << chn << "properties" << 4 << "";
        QTest::newRow("CHN properties 5") << chn << "properties" << 5 << "Properties (4): " + classes;
        QTest::newRow("XPS toxicity 5") << xps << "toxicity" << 5 << "Toxicity (4): " + classes;
        QTest::newRow("XPS data format 1") << xps << "dataFormat" << 1 << "";
        QTest::newRow("XPS data format 2") << xps << "dataFormat" << 2 << "Send Data as (1): Only 1 selection allowed!";
        QTest::newRow("XPS experiments 4") << xps << "experiments" << 4 << "";
        QTest::newRow("XPS experiments 5")
            << xps << "experiments" << 5 << "Additional Experiments: In this case only 4 selections allowed!";
    }
    void classLimits()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(int, checked);
        QFETCH(QString, refusal);
        QStringList captions;
        for (int i = 0; i < checked; ++i)
            captions << QStringLiteral("item %1").arg(i);
        // The number of selections is carried by the text alone, one per line: checked = 3 gives
        // "item 0\nitem 1\nitem 2". No count is passed on, so OverLimit() has to find it from the
        // lines.
        const QString text = captions.join(u'\n');
        TSubmission s{TFormKind(kind)};
        // Maps the field name of a row to the string inside s, so the pointers are good only while
        // s lives. Toxicity and properties exist in each kind and are picked by kind; the other
        // names belong to one kind. at() throws on an unknown name instead of quietly testing
        // nothing.
        const std::map<QString, QString *> fields{
            {QStringLiteral("toxicity"), kind == int(TFormKind::MS)    ? &s.MS().Toxicity
                                         : kind == int(TFormKind::CHN) ? &s.CHN().Toxicity
                                                                       : &s.XPS().Toxicity},
            {QStringLiteral("properties"), kind == int(TFormKind::MS)    ? &s.MS().Properties
                                           : kind == int(TFormKind::CHN) ? &s.CHN().Properties
                                                                         : &s.XPS().Properties},
            {QStringLiteral("solvents"), &s.MS().Solvents},
            {QStringLiteral("dissolvedIn"), &s.MS().DissolvedIn},
            {QStringLiteral("methods"), &s.MS().Methods},
            {QStringLiteral("dataFormat"), &s.XPS().DataFormat},
            {QStringLiteral("experiments"), &s.XPS().AddExperiments}};
        *fields.at(field) = text;
        // Exactly one refusal is expected, so filling one field must not raise a message for
        // another.
        QCOMPARE(s.OverLimit(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    }

    // A request file brings texts only: what the tab knows beside them is
    // derived, and the numbers the tab would show are filled in.
    void recordFromOutside()
    {
        TFormData record;
        record.Kind = TFormKind::MS;
        record.User.NameID = QStringLiteral("1AB");
        // Only the texts are copied. The flags set by completeMS stay behind, which forces
        // FromRecord() to derive them.
        record.MS = completeMS().Record().MS;
        record.MS.Request = QString::fromUtf8(CommentedRequest);
        TSubmission ms = TSubmission::FromRecord(record);
        QVERIFY(ms.FormulaValid);
        // For C6H12O6 the monoisotopic mass is 6 × 12 + 12 × 1.007825 + 6 × 15.994915 = 180.0634,
        // rounded to four decimals. Both mass fields were empty in the record and are filled in.
        QCOMPARE(ms.Record().MS.MonoMassIUPAC, localised(QStringLiteral("180.0634")));
        QCOMPARE(ms.Record().MS.MonoMassLowest, localised(QStringLiteral("180.0634")));
        // The request text alone has raised the demand for a comment; no flag was set by hand.
        QCOMPARE(ms.Missing(), QStringList{QStringLiteral("Comment/Info for the Operator")});
        QVERIFY(!ms.WrongSampleCode());

        record.MS.Comment = QStringLiteral("needed for the paper");
        // A mass that is already there is kept even though it is no number: only empty fields are
        // filled in.
        record.MS.MonoMassIUPAC = QStringLiteral("given");
        // The name now belongs to another name ID than the user's. That raises WrongSampleCode()
        // but leaves the submission complete, so a caller has to ask for both.
        record.MS.SampleName = QStringLiteral("2CD-17");
        ms = TSubmission::FromRecord(record);
        QVERIFY(ms.IsComplete());
        QCOMPARE(ms.Record().MS.MonoMassIUPAC, QStringLiteral("given"));
        QVERIFY(ms.WrongSampleCode());

        // "Qq" is no element symbol, so the formula is invalid. The comment added above is still
        // in the record, which leaves the formula as the only caption.
        record.MS.Formula = QStringLiteral("C6H12O6Qq");
        QCOMPARE(TSubmission::FromRecord(record).Missing(), QStringList{QStringLiteral("Empirical Formula")});
        // With this flag the Formula field carries the approximate weight, and "350" is judged as
        // a number rather than as a formula.
        record.MS.UnknownFormula = true;
        record.MS.Formula = QStringLiteral("350");
        QVERIFY(TSubmission::FromRecord(record).IsComplete());

        // The same record is reused and still holds its MS part, so the kind alone decides which
        // part is judged.
        record.Kind = TFormKind::CHN;
        record.CHN = completeCHN().Record().CHN;
        record.CHN.Formula = QStringLiteral("C6 H12 O6");
        const TSubmission chn = TSubmission::FromRecord(record);
        QVERIFY(chn.IsComplete());
        QCOMPARE(chn.Record().CHN.Formula, QStringLiteral("C6 H12 O6")); // printed as given
        // With average atomic masses, carbon makes up 72.066 of 180.156, which is 40.00 %, and
        // hydrogen 12.096, which is 6.71 %. The spaces in the formula do not disturb the
        // calculation.
        QCOMPARE(chn.Record().CHN.CPercent, localised(QStringLiteral("40.00 %")));
        QCOMPARE(chn.Record().CHN.HPercent, localised(QStringLiteral("6.71 %")));
        // An element that does not occur gets a written zero, not an empty field.
        QCOMPARE(chn.Record().CHN.NPercent, localised(QStringLiteral("0.00 %")));
    }

    void completion()
    {
        TRecordCompletion completion;
        completion.User.NameID = QStringLiteral("1AB");
        completion.User.Group = QStringLiteral("ABC");
        completion.ContactDataChanged = true;
        // VersionText() puts the product name and "Version" in front of the bare number, as the
        // comparison below shows.
        completion.ProgramVersionText = TSubmission::VersionText(QStringLiteral("5.3.5.277"));
        // The date is passed in, so the result does not depend on the day the test runs.
        completion.Today = QDate(2024, 3, 5);
        completion.Parameters = {{QStringLiteral("SendMail_MS"), QStringLiteral("true")}};
        TSubmission s = completeMS();
        s.Complete(completion);
        // A reference into the submission, taken after Complete(), so the checks below see the
        // completed record.
        const TFormData &record = s.Record();
        QCOMPARE(record.User.Group, QStringLiteral("ABC"));
        QVERIFY(record.ContactDataChanged);
        QCOMPARE(record.ProgramVersionText, QStringLiteral("Quorvel MS Version 5.3.5.277"));
        QCOMPARE(record.Today, QDate(2024, 3, 5));
        QCOMPARE(record.Parameters, completion.Parameters);
        QCOMPARE(record.MS.SampleName, QStringLiteral("1AB-17")); // the tab's part stays
    }

private:
    std::unique_ptr<MS::TPSEDModul> tables_;
};

QTEST_APPLESS_MAIN(TestSubmission)
#include "tst_submission.moc"
