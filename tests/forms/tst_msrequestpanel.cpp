// The MS tab's rules that need no window: the request panel by catalogue
// position, the numeric edits and the reaction scheme taken from the
// clipboard.
#include "tmsrequestpanel.h"
#include "tnumbervalidator.h"
#include "treactionscheme.h"

#include <QBuffer>
#include <QMimeData>
#include <QtTest>

using namespace Quorvel::Forms;

using Quorvel::Db::TMSMethod;
using Quorvel::Db::TMSRequest;
using Quorvel::Db::TMSSeparation;
using Quorvel::Db::TMSSolvent;

namespace {

// Gives each test its own filled panel, so no test inherits another's clicks. The order of the
// entries matters more than their names: the rules go by position, so moving the first or third
// request, or the GC entry, changes what the tests below expect.
TMSRequestPanel panel()
{
    TMSRequestPanel p;
    // The three lists are requests, ionisation methods and separations. The null strings feed the
    // fallback cases: FD has no info text for methodTexts, and SEC has no label for
    // separationChoice.
    p.SetCatalogues({{QStringLiteral("Accurate Mass for Publication"), QStringLiteral("asks whether new")},
                     {QStringLiteral("Mass (nominal)"), QStringLiteral("routine")},
                     {QStringLiteral("Structural Information (MS/MS)"), QStringLiteral("by appointment")},
                     {QStringLiteral("Unknown Compound, Identification"), QString()}},
                    {{QStringLiteral("Electrospray Ionisation"), QStringLiteral("ESI"), QStringLiteral("polar")},
                     {QStringLiteral("Field Desorption"), QStringLiteral("FD"), QString()},
                     {QStringLiteral("Electron Ionisation"), QStringLiteral("EI"), QStringLiteral("volatile")}},
                    {{QStringLiteral("GC (gas chromatography)"), QStringLiteral("filter first"), QStringLiteral("50 °C"),
                      QStringLiteral("Temperature Program")},
                     {QStringLiteral("SEC (size exclusion)"), QStringLiteral("polymers"), QString(), QString()}});
    return p;
}

// Builds an SVG whose black rectangle covers just the left half, so that two pixels are enough to
// show whether the drawing filled the whole bitmap. An empty viewBox leaves the attribute out
// instead of writing an empty one.
QByteArray svg(const QString &width, const QString &height, const QString &viewBox = QString())
{
    const QString box = viewBox.isEmpty() ? QString() : QStringLiteral(" viewBox=\"%1\"").arg(viewBox);
    // The strings are put in by one arg call, in a single pass. The percent signs in "50%" and
    // "100%" are followed by a quote and not by a digit, so they are no placeholders and stay as
    // they are.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\"%3>"
                          "<rect x=\"0\" y=\"0\" width=\"50%\" height=\"100%\" fill=\"black\"/></svg>")
        .arg(width, height, box)
        .toUtf8();
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. Every test builds its panel, validator or clipboard data locally, so the order
// of the tests does not matter.
class TestMSRequestPanel : public QObject
{
    Q_OBJECT

private slots:
    // Rows 0 and 2 have no text yet, because their wording depends on the answer to a follow-up
    // question. Row 1 gives a fixed text instead of its catalogue name, and row 3 passes its name
    // through.
    void requestByPosition_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("followUp");
        QTest::newRow("first: publication") << 0 << "" << int(TMSRequestPanel::TFollowUp::Publication);
        QTest::newRow("second: nominal mass") << 1 << "Mass (± 0.2 Da)" << int(TMSRequestPanel::TFollowUp::None);
        QTest::newRow("third: structure") << 2 << "" << int(TMSRequestPanel::TFollowUp::StructuralInformation);
        QTest::newRow("further: its own name") << 3 << "Unknown Compound, Identification"
                                               << int(TMSRequestPanel::TFollowUp::None);
    }
    void requestByPosition()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, followUp);
        TMSRequestPanel p = panel();
        // The second argument says that the comment field is empty. It matters only for a request
        // that needs a comment, so these rows are complete in spite of it.
        p.RequestChecked({row}, true);
        QCOMPARE(p.RequestText(), text);
        QCOMPARE(int(p.FollowUp(row)), followUp);
        QVERIFY(p.RequestComplete());
        // Unchecking everything must take back both the text and the completeness, or an old
        // request would remain after the list is cleared.
        p.RequestChecked({}, true);
        QCOMPARE(p.RequestText(), QString());
        QVERIFY(!p.RequestComplete());
    }

    // The three answers lead to two accuracies: choice 0 falls back to the nominal mass, choices 1
    // and 2 ask for the accurate one. Only choice 2 also demands a comment. The space before the
    // line break belongs to the expected text.
    void publicationClass_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("commentRequired");
        QTest::newRow("reported") << 0 << "Mass (± 0.2 Da)" << false;
        QTest::newRow("new") << 1 << "Accurate Mass (± 0.005 Da)" << false;
        QTest::newRow("not new, accurate") << 2 << "Accurate Mass (± 0.005 Da) \n * See Comment *" << true;
    }
    void publicationClass()
    {
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(bool, commentRequired);
        TMSRequestPanel p = panel();
        p.RequestChecked({0}, true);
        p.PublicationClassChosen(choice, true);
        QCOMPARE(p.RequestText(), text);
        QCOMPARE(p.CommentRequired(), commentRequired);
        // With the comment still empty, the request is complete exactly when the chosen class
        // needs none.
        QCOMPARE(p.RequestComplete(), !commentRequired);
        // A comment completes the request; the click rule runs again on every change.
        p.RequestChecked({0}, false);
        // The same row is passed again with a filled comment. The class chosen before must survive
        // this, otherwise the text would fall back to the empty one of an unanswered publication
        // request.
        QVERIFY(p.RequestComplete());
        QCOMPARE(p.RequestText(), text);
    }

    // Going from choice 2 to choice 1 must lift the demand for a comment, although the comment
    // field is still empty. A requirement that only ever gets set would block the request for
    // good.
    void laterClassWithoutCommentCompletesAgain()
    {
        TMSRequestPanel p = panel();
        p.RequestChecked({0}, true);
        p.PublicationClassChosen(2, true);
        QVERIFY(!p.RequestComplete());
        p.PublicationClassChosen(1, true);
        QVERIFY(!p.CommentRequired());
        QVERIFY(p.RequestComplete());
    }

    void nominalMassDropsTheCommentRequirement()
    {
        TMSRequestPanel p = panel();
        p.RequestChecked({0}, true);
        p.PublicationClassChosen(2, true);
        // Unchecking the publication request forgets its class. If the requirement outlived it,
        // the nominal mass chosen next would stay incomplete for want of a comment it does not
        // need.
        p.RequestChecked({}, true);
        QVERIFY(!p.CommentRequired());
        p.RequestChecked({1}, true);
        QVERIFY(p.RequestComplete());
    }

    void structuralInformationText()
    {
        TMSRequestPanel p = panel();
        p.RequestChecked({2}, true);
        // The value comes with a leading space, and the finished text has exactly one space
        // between "m/z" and the number.
        p.StructuralInformationGiven(QStringLiteral(" 523"));
        QCOMPARE(p.RequestText(), QStringLiteral("Fragmentation of m/z 523"));
        QCOMPARE(p.RequestInfo({2}), QStringLiteral("by appointment"));
    }

    // Captions carry the short and the long name, while the text for the form has the short names
    // alone, one per line. An entry without info keeps its line in the info text, so FD appears as
    // "FD: " with nothing behind the colon.
    void methodTexts()
    {
        const TMSRequestPanel p = panel();
        QCOMPARE(p.MethodCaptions().first(), QStringLiteral("ESI (Electrospray Ionisation)"));
        QCOMPARE(p.MethodsText({0, 2}), QStringLiteral("ESI\nEI"));
        QCOMPARE(p.MethodInfo({0, 1}), QStringLiteral("ESI: polar\nFD: "));
        QCOMPARE(p.MethodsText({}), QString());
    }

    // The label falls back to "Separation Parameters" in two cases: the chosen entry has none of
    // its own, or nothing is chosen. Chosen tells these two apart.
    void separationChoice_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("GC") << QList<int>{0} << true << "GC (gas chromatography)" << "Temperature Program";
        QTest::newRow("entry without label") << QList<int>{1} << true << "SEC (size exclusion)" << "Separation Parameters";
        QTest::newRow("none") << QList<int>{} << false << "" << "Separation Parameters";
    }
    void separationChoice()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, chosen);
        QFETCH(QString, text);
        QFETCH(QString, label);
        const auto choice = panel().Separation(rows);
        QCOMPARE(choice.Chosen, chosen);
        QCOMPARE(choice.Text, text);
        QCOMPARE(choice.Label, label);
        // GC is recognised by its place at row 0 and not by its name, so the catalogue order is
        // part of this rule.
        QVERIFY(TMSRequestPanel::IsGasChromatography(0) && !TMSRequestPanel::IsGasChromatography(1));
    }

    void solvents()
    {
        const QList<TMSSolvent> solvents{{QStringLiteral("Methanol"), QStringLiteral("MeOH"), 1},
                                         {QStringLiteral("Dimethylformamide"), QStringLiteral("DMF"), 0},
                                         {QStringLiteral("Odd"), QStringLiteral("X"), -3}};
        QCOMPARE(TMSRequestPanel::SolventCaptions(solvents),
                 (QStringList{QStringLiteral("Methanol (MeOH)"), QStringLiteral("Dimethylformamide (DMF)"),
                              QStringLiteral("Odd (X)")}));
        // The flags stand in the order of the solvents. The value 1 is usable, while 0 and the
        // out-of-range -3 are both refused.
        QCOMPARE(TMSRequestPanel::UnusableSolvents(solvents), (QList<bool>{false, true, true}));
    }

    // Invalid means that a line edit rejects the keystroke, Intermediate that the user may go on
    // typing. So 101 is Invalid for a maximum of 100, while a lone "." or, with a negative
    // minimum, a lone "-" must stay Intermediate, or ".5" and "-20" could not be typed.
    void numberFields_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        const int ok = QValidator::Acceptable, no = QValidator::Invalid, partly = QValidator::Intermediate;
        QTest::newRow("conc empty") << 2 << 0.0 << 100.0 << "" << ok;
        QTest::newRow("conc 0.01") << 2 << 0.0 << 100.0 << "0.01" << ok;
        QTest::newRow("conc 100") << 2 << 0.0 << 100.0 << "100" << ok;
        QTest::newRow("conc above range") << 2 << 0.0 << 100.0 << "101" << no;
        QTest::newRow("conc three decimals") << 2 << 0.0 << 100.0 << "0.001" << no;
        QTest::newRow("conc negative") << 2 << 0.0 << 100.0 << "-1" << no;
        QTest::newRow("conc letter") << 2 << 0.0 << 100.0 << "1e2" << no;
        QTest::newRow("conc point on its way") << 2 << 0.0 << 100.0 << "." << partly;
        QTest::newRow("temperature below zero") << 0 << -99.0 << 999.0 << "-20" << ok;
        QTest::newRow("temperature sign on its way") << 0 << -99.0 << 999.0 << "-" << partly;
        QTest::newRow("temperature with decimals") << 0 << -99.0 << 999.0 << "20.5" << no;
        QTest::newRow("pressure sign") << 0 << 0.0 << 9999.0 << "-5" << no;
        QTest::newRow("pressure other digits") << 0 << 0.0 << 9999.0 << QString::fromUtf8("١٢") << no;
    }
    void numberFields()
    {
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, text);
        QFETCH(int, state);
        TNumberValidator validator(decimals, minimum, maximum);
        // The locale decides which decimal sign is valid. Fixing it to C keeps the rows with a
        // point independent of the machine's settings.
        validator.setLocale(QLocale::c());
        int position = 0;
        QCOMPARE(int(validator.validate(text, position)), state);
    }

    // An empty field counts as 0, in line with the validator accepting empty text. The German case
    // reads the comma as the decimal sign.
    void numberValue()
    {
        QCOMPARE(TNumberValidator::Value(QString(), QLocale::c()), 0.0);
        QCOMPARE(TNumberValidator::Value(QStringLiteral("0.01"), QLocale::c()), 0.01);
        QCOMPARE(TNumberValidator::Value(QStringLiteral("0,5"), QLocale(QLocale::German)), 0.5);
    }

    // The height follows from the fixed width of 2010: 2010 * 150 / 400 = 753.75 gives 754, and
    // 2010 * 100 / 800 = 251.25 gives 251, where the view box overrides the 2:1 of width and
    // height. For 10 x 1000 it would be 201000, which is refused. Height 0 stands for no scheme at
    // all.
    void schemeSize_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<int>("height");
        QTest::newRow("400 x 150 units") << svg(QStringLiteral("400"), QStringLiteral("150")) << 754;
        QTest::newRow("view box decides") << svg(QStringLiteral("10cm"), QStringLiteral("5cm"), QStringLiteral("0 0 800 100")) << 251;
        QTest::newRow("very tall is refused") << svg(QStringLiteral("10"), QStringLiteral("1000")) << 0;
        QTest::newRow("not a picture") << QByteArray("<svg") << 0;
    }
    void schemeSize()
    {
        QFETCH(QByteArray, picture);
        QFETCH(int, height);
        QMimeData mime;
        mime.setData(QStringLiteral("image/svg+xml"), picture);
        const auto scheme = TReactionScheme::FromMimeData(&mime);
        QCOMPARE(scheme.has_value(), height > 0);
        if (!scheme)
            return;
        QCOMPARE(scheme->size(), QSize(TReactionScheme::Width, height));
        // Drawn over the whole bitmap: the left half black, the right half white.
        QCOMPARE(QColor(scheme->pixel(10, height / 2)), QColor(Qt::black));
        QCOMPARE(QColor(scheme->pixel(TReactionScheme::Width - 10, height / 2)), QColor(Qt::white));
    }

    void rasterSchemeIsScaledTheSameWay()
    {
        QImage raster(400, 150, QImage::Format_ARGB32);
        raster.fill(Qt::transparent);
        // The single red pixel grows to about 5 x 5 pixels in the corner, far from the point
        // probed below.
        raster.setPixel(0, 0, qRgb(255, 0, 0));
        QMimeData mime;
        mime.setImageData(raster);
        const auto scheme = TReactionScheme::FromMimeData(&mime);
        QVERIFY(scheme);
        QCOMPARE(scheme->size(), QSize(2010, 754));
        // A transparent picture lands on white.
        QCOMPARE(QColor(scheme->pixel(1000, 400)), QColor(Qt::white));
    }

    // Data without a picture and a null pointer both give an empty result, so the caller needs
    // just one check.
    void textIsNoScheme()
    {
        QMimeData mime;
        mime.setText(QStringLiteral("C6H12O6"));
        QVERIFY(!TReactionScheme::FromMimeData(&mime));
        QVERIFY(!TReactionScheme::FromMimeData(nullptr));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(TestMSRequestPanel)
#include "tst_msrequestpanel.moc"
