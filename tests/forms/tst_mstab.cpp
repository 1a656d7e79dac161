// The Mass Spectrometry tab as a member uses it, on the main window logged
// on against a private copy of the test database on the loopback Firebird
// server: the catalogues fill the lists, and every rule is driven through
// the controls by their object names.
#include "fieldview.h"
#include "firebirdtestdatabase.h"
#include "formuladisplay.h"
#include "messagerecorder.h"
#include "mstabfixture.h"
#include "tformissuingservice.h"
#include "tinputmarks.h"
#include "tisotopepatternview.h"
#include "treportpreview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>

using namespace Quorvel::Forms;

using TestSupport::Child;
using TestSupport::MessageRecorder;
using TestSupport::OnNextModal;
using TestSupport::ShowsWhole;

// Each test works on a freshly logged-on main window, while the database copy is shared by the
// whole run. Input goes through the controls; results are read from the widgets, from the recorded
// messages and from the sample data that the tab would hand to the form.
class TestMSTab : public QObject
{
    Q_OBJECT

    std::unique_ptr<FirebirdTestDatabase> db_;
    // Owns the main window and the tab of the running test. It is replaced before every test and
    // every data row, so widget pointers must not be kept from one test to the next.
    std::unique_ptr<MSTabFixture> f_;
    // Collects the messages that the program would show. An empty list at the end of a test proves
    // that a rule worked silently.
    std::unique_ptr<MessageRecorder> messages_;

    template <class T>
    T *w(const char *name) const
    {
        return f_->W<T>(name);
    }
    QString text(const char *name) const { return w<QLineEdit>(name)->text(); }
    bool red(const char *name) const { return TInputMarks::BackgroundMarked(w<QWidget>(name)); }
    bool redText(const char *name) const { return TInputMarks::TextMarked(w<QWidget>(name)); }
    // Asks isHidden and not isVisible, because in most tests the main window itself is never shown
    // and isVisible would be false for every control. isHidden tells whether the control itself
    // was hidden.
    bool shown(const char *name) const { return !w<QWidget>(name)->isHidden(); }
    // Reads the data anew from the controls on each call, so a test can ask again after every
    // step.
    Quorvel::Issuing::TMSSample sample() const { return f_->tab->FormData().MS; }

private slots:
    // The database is set up once, before the first test. A failure here ends the run with the
    // reason, instead of letting every test fail at the log-on.
    void initTestCase()
    {
        db_ = std::make_unique<FirebirdTestDatabase>();
        if (!db_->Problem().isEmpty())
            QFAIL(qPrintable(db_->Problem()));
    }

    // Runs before every test and again for each data row. The recorder comes first so that
    // messages from building the window and logging on are caught as well; the log-on is expected
    // to give none.
    void init()
    {
        messages_ = std::make_unique<MessageRecorder>();
        f_ = std::make_unique<MSTabFixture>(db_->Settings());
        f_->LogOn();
        QCOMPARE(messages_->Lines(), QStringList());
        messages_->requests.clear();
    }

    // Takes the window down before the recorder, so a message raised while closing still finds it.
    // The last check catches a dialog that a test left open, which would otherwise disturb the
    // next one.
    void cleanup()
    {
        f_.reset();
        messages_.reset();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Pins the start: required inputs are marked red and the button is off. Methods and
    // separations are optional and carry no mark. Filling the required inputs then enables the
    // button without a single message.
    void startsEmptyAndRed()
    {
        QCOMPARE(text("ed_SampleNameMS"), QStringLiteral("ABR-"));
        QVERIFY(red("ed_SampleNameMS"));
        for (const char *list : {"clb_Tox", "clb_Prop", "clb_Solvent", "clb_Request"})
            QVERIFY2(redText(list), list);
        QVERIFY(!redText("clb_MSMethod") && !redText("clb_Separation"));
        QVERIFY(redText("lblFormula") && redText("lblPurification") && redText("lblMeltBoil"));
        QVERIFY(red("cb_Purification") && red("cb_MeltBoil"));
        QVERIFY(TInputMarks::AreaMarked(w<QWidget>("rgMeOH")));
        // Index -1 means that nothing is chosen. A combo box resting on its first entry would look
        // like an answer the user never gave.
        QCOMPARE(w<QComboBox>("cb_Purification")->currentIndex(), -1);
        QCOMPARE(w<QComboBox>("cb_MeltBoil")->currentIndex(), -1);
        QCOMPARE(w<QListWidget>("clb_Solvent")->item(f_->Row("clb_Solvent", QStringLiteral("Methanol")))->text(),
                 QStringLiteral("Methanol (MeOH)"));
        QCOMPARE(w<QListWidget>("clb_MSMethod")->item(0)->text(),
                 QStringLiteral("APCI (Atmospheric Pressure Chemical Ionisation)"));
        for (const char *hidden : {"ve_MeltBoil", "ve_Pressure", "clb_Dissolvedin", "ve_Conc", "ed_ChroParams",
                                   "lblNoSampleReturn"})
            QVERIFY2(!shown(hidden), hidden);
        QVERIFY(shown("cbSampleReturn") && shown("cbPracticalCourse_MS"));
        // The pressure has its preset value although the field is still hidden, so it is there as
        // soon as a boiling point is chosen.
        QCOMPARE(text("ve_Pressure"), QStringLiteral("1013"));
        QVERIFY(!f_->ButtonEnabled());
        f_->FillRequired();
        QVERIFY(f_->ButtonEnabled());
        QCOMPARE(messages_->Lines(), QStringList());
    }

    // The filter drops single characters and not the whole input: from "ä /.1" only the 1 gets
    // through.
    void sampleNameKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("brackets and hyphen") << "(1)-a" << "ABR-(1)-a";
        QTest::newRow("umlaut, space, slash, dot") << "ä /.1" << "ABR-1";
    }
    void sampleNameKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        auto *edit = w<QLineEdit>("ed_SampleNameMS");
        // The field already holds the prefix "ABR-". The cursor goes to its end, so that the typed
        // characters land behind it.
        edit->setCursorPosition(edit->text().size());
        MSTabFixture::Type(edit, typed);
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->maxLength(), 20);
    }

    // A wrong name is not left for correction but replaced by the bare prefix. "ABR-" has four
    // characters and fails the minimum of five, "abr-1" fails because case counts.
    void sampleNameExitCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("passes");
        QTest::newRow("passes") << "ABR-1" << "ABR-1" << true;
        QTest::newRow("no hyphen") << "ABR1" << "ABR-" << false;
        QTest::newRow("other case") << "abr-1" << "ABR-" << false;
        QTest::newRow("prefix only") << "ABR-" << "ABR-" << false;
    }
    void sampleNameExitCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, after);
        QFETCH(bool, passes);
        // Everything else is filled in properly, so the state of the button depends on the name
        // alone.
        f_->FillRequired(name);
        f_->Leave("ed_SampleNameMS");
        QCOMPARE(text("ed_SampleNameMS"), after);
        QCOMPARE(messages_->Lines(),
                 passes ? QStringList()
                        : QStringList{QStringLiteral(
                              "Wrong Sample Code:'Sample Name' must start with 'Name ID' and have min. 5 characters!")});
        QCOMPARE(red("ed_SampleNameMS"), !passes);
        QCOMPARE(f_->ButtonEnabled(), passes);
    }

    // FillRequired has already checked "no known hazard", so three more make four, which is still
    // allowed. The fifth clears the whole list and not just the last click, which makes a required
    // input empty again and disables the button.
    void fifthClassClearsTheList()
    {
        f_->FillRequired();
        for (const QString &c : {QStringLiteral("acutely"), QStringLiteral("carcinogenic"), QStringLiteral("corrosive")})
            f_->Check("clb_Tox", c);
        QVERIFY(f_->ButtonEnabled());
        // The text follows the order of the list and not of the clicks: "no known hazard" was
        // checked first and still comes last.
        QCOMPARE(sample().Toxicity, QStringLiteral("acutely toxic\ncarcinogenic\ncorrosive\nno known hazard"));
        f_->Check("clb_Tox", QStringLiteral("explosive"));
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Not more than 4 selections allowed!")});
        QCOMPARE(f_->CheckedCount("clb_Tox"), 0);
        QCOMPARE(sample().Toxicity, QString());
        QVERIFY(redText("clb_Tox"));
        QVERIFY(!f_->ButtonEnabled());
    }

    void uncheckingTheOnlyPropertyDisables()
    {
        f_->FillRequired();
        f_->Check("clb_Prop", QStringLiteral("hygroscopic"), false);
        QVERIFY(redText("clb_Prop"));
        QVERIFY(!f_->ButtonEnabled());
    }

    // With the sample marked as dissolved, the concentration must be above zero. In the last row
    // the third digit of "150" would exceed 100 and is refused, so 15 remains and is valid.
    void concentration_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("0.01") << "0.01" << true;
        QTest::newRow("above 100 cannot be typed") << "150" << true; // "15"
    }
    void concentration()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        f_->FillRequired();
        w<QCheckBox>("cb_Dissolved")->click();
        QVERIFY(shown("clb_Dissolvedin") && shown("ve_Conc") && shown("lbl_mgML"));
        // Ticking the box turns solvent and concentration into required inputs, so a form that was
        // complete a moment ago is no longer so.
        QVERIFY(!f_->ButtonEnabled());
        f_->Check("clb_Dissolvedin", QStringLiteral("Methanol"));
        QTest::keyClicks(w<QLineEdit>("ve_Conc"), typed);
        QCOMPARE(f_->ButtonEnabled(), enabled);
        QCOMPARE(red("ve_Conc"), !enabled);
        // Hiding keeps the values; the form then leaves them out.
        w<QCheckBox>("cb_Dissolved")->click();
        QVERIFY(!shown("ve_Conc"));
        // Once the fields are hidden they no longer count, so even the rows with an empty or zero
        // concentration get the button back.
        QVERIFY(f_->ButtonEnabled());
        // The tab's data still names the solvent after the box is cleared, so a filled DissolvedIn
        // does not mean that the sample is marked as dissolved.
        QCOMPARE(sample().DissolvedIn, QStringLiteral("Methanol (MeOH)"));
    }

    // This list allows two solvents where the list of suitable solvents allows four. The third one
    // clears all, as in the other lists.
    void dissolvedInLimit()
    {
        w<QCheckBox>("cb_Dissolved")->click();
        f_->Check("clb_Dissolvedin", QStringLiteral("Acetone"));
        f_->Check("clb_Dissolvedin", QStringLiteral("Water"));
        QCOMPARE(sample().DissolvedIn, QStringLiteral("Acetone (Me2CO)\nWater (H2O)"));
        f_->Check("clb_Dissolvedin", QStringLiteral("Toluene"));
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Not more than 2 selection allowed!")});
        QCOMPARE(f_->CheckedCount("clb_Dissolvedin"), 0);
    }

    // The mass of the most abundant isotopes and that of the lightest ones agree for glucose, but
    // not for boron: 11B is the common isotope and 10B the lighter one, hence 122.0539 against
    // 121.0575. C6H5B(OH)2 also shows that brackets are multiplied out: 5 + 2 = 7 H and 2 O.
    void formulaMasses_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iupac");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("problem"); // the line under the field
        QTest::newRow("glucose") << "C6H12O6" << "C6 H12 O6" << "180.0634" << "180.0634" << "";
        QTest::newRow("boron: most abundant is not lightest")
            << "C6H5B(OH)2" << "C6 H7 O2 B" << "122.0539" << "121.0575" << "";
        // 11214.5357 in double precision; the form takes the single-precision value.
        QTest::newRow("single precision") << "C800H1602" << "C800 H1602" << "11214.5361" << "11214.5361" << "";
        // Positions count from 1 and include blanks and hyphens: in "C6 H5-Xx2" the X is the
        // seventh character. In "Qz(((9" the first open bracket at 3 is reported, not the unknown
        // symbol before it. "C0" is readable but leaves no atom, which is an error of its own.
        QTest::newRow("leading count") << "2H2O" << "" << "" << "" << "number before the first element at 1";
        QTest::newRow("unknown element and open brackets") << "Qz(((9" << "" << "" << "" << "unbalanced '(' at 3";
        QTest::newRow("unknown element after others")
            << "C6 H5-Xx2" << "" << "" << "" << "unknown element symbol 'Xx2' at 7";
        QTest::newRow("no atoms") << "C0" << "" << "" << "" << "no element in the formula";
    }
    void formulaMasses()
    {
        QFETCH(QString, formula);
        QFETCH(QString, text);
        QFETCH(QString, iupac);
        QFETCH(QString, lowest);
        QFETCH(QString, problem);
        f_->FillRequired();
        f_->EnterFormula(formula);
        QCOMPARE(w<QLabel>("lblFormulaProblem")->text(), problem);
        // The local variable text hides the helper of the same name, so the helper is called
        // through this.
        QCOMPARE(this->text("edMonoMassIUPAC"), iupac);
        QCOMPARE(this->text("edMonoMassLowest"), lowest);
        QCOMPARE(sample().Formula, text);
        // The normalised formula also goes to the context of the main window. Both places must
        // agree, and both must be empty when the formula is bad.
        QCOMPARE(f_->main->Context().FormulaText, text);
        const bool valid = !text.isEmpty();
        QCOMPARE(redText("lblFormula"), !valid);
        QCOMPARE(f_->ButtonEnabled(), valid);
        QCOMPARE(messages_->Lines(), QStringList()); // the red label is the only sign
        QCOMPARE(w<QLineEdit>("edFormula")->maxLength(), 25);
        // A formula that parses clears the line.
        f_->EnterFormula(QStringLiteral("H2O"));
        QCOMPARE(w<QLabel>("lblFormulaProblem")->text(), QString());
    }

    // The width of a field is settled only when the layout has run, so this test shows the window
    // and waits for it before measuring.
    void longFormulaIsSeenWhole()
    {
        f_->main->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_->main));
        auto *field = w<QLineEdit>("edFormula");
        QVERIFY(f_->main->isVisible() && field->isVisible());
        QVERIFY2(ShowsWhole(field, QStringLiteral("C20H25N3O(CH2)4Cl2Br")), qPrintable(QString::number(field->width())));
    }

    // Walks through both meanings of the formula field in one go: an empirical formula, or free
    // text for the approximate weight. The steps build on each other, so their order must be kept.
    void approximateWeight()
    {
        f_->FillRequired();
        f_->EnterFormula(QString());
        auto *unknown = w<QCheckBox>("cbUnknownFormula");
        // Empty field: the box stays, the label asks for the weight in red.
        unknown->click();
        QVERIFY(unknown->isChecked());
        QCOMPARE(w<QLabel>("lblFormula")->text(), QStringLiteral("Approx. Molecular Weight"));
        QCOMPARE(w<QLabel>("lblFormula")->toolTip(), QStringLiteral("Only if you don't know the Empirical Formula!"));
        QVERIFY(redText("lblFormula"));
        QVERIFY(!shown("edMonoMassIUPAC") && !shown("edMonoMassLowest"));
        QVERIFY(!f_->ButtonEnabled());

        // In this mode text that is no formula is accepted and handed on unchanged. UnknownFormula
        // tells the form how to read it.
        f_->EnterFormula(QStringLiteral("ca. 350"));
        QVERIFY(unknown->isChecked());
        QVERIFY(!redText("lblFormula"));
        QVERIFY(f_->ButtonEnabled());
        QCOMPARE(sample().Formula, QStringLiteral("ca. 350"));
        QVERIFY(sample().UnknownFormula);

        // A real formula switches back to formula mode by itself.
        f_->EnterFormula(QStringLiteral("C20H30O"));
        QVERIFY(!unknown->isChecked());
        QVERIFY(shown("edMonoMassIUPAC") && shown("edMonoMassLowest"));
        QCOMPARE(w<QLabel>("lblFormula")->text(), QStringLiteral("Empirical Formula"));
        QCOMPARE(text("edMonoMassIUPAC"), QStringLiteral("286.2297"));
        QCOMPARE(sample().Formula, QStringLiteral("C20 H30 O"));
        QVERIFY(f_->ButtonEnabled());

        // Checking the box over a valid formula unchecks it at once.
        unknown->click();
        QVERIFY(!unknown->isChecked());
        QVERIFY(shown("edMonoMassIUPAC"));
        QCOMPARE(text("edMonoMassIUPAC"), QStringLiteral("286.2297"));
        QCOMPARE(messages_->Lines(), QStringList());
    }

    void isotopePattern()
    {
        f_->FillRequired();
        auto *view = w<TIsotopePatternView>("pbIsotopePattern");
        f_->EnterFormula(QString());
        QVERIFY(view->Peaks().isEmpty());

        // Two chlorines: M, M+2, M+4 at about 100 : 64 : 10, the first peak at the IUPAC mass.
        f_->EnterFormula(QStringLiteral("CH2Cl2"));
        const QList<MS::TIsotopePeak> peaks = view->Peaks();
        QVERIFY(!peaks.isEmpty());
        QCOMPARE(MS::FormulaDisplay::MassText(peaks[0].Mass), text("edMonoMassIUPAC"));
        // Finds the highest peak within 0.1 of a mass and gives 0 if there is none. The window is
        // needed because 37Cl is about 1.997 heavier than 35Cl and not exactly 2, so an exact
        // comparison would miss the peak.
        const auto strongestNear = [&](double mass) {
            double intensity = 0;
            for (const MS::TIsotopePeak &peak : peaks)
                if (std::fabs(peak.Mass - mass) < 0.1)
                    intensity = std::max(intensity, peak.Intensity);
            return intensity;
        };
        // Intensities are relative to the strongest peak at 100. With 75.8 % 35Cl and 24.2 % 37Cl
        // the ratio is 0.32, so two chlorines give 2 * 0.32 = 0.64 for M+2 and 0.32 * 0.32 = 0.10
        // for M+4.
        QCOMPARE(qRound(strongestNear(peaks[0].Mass)), 100);
        QCOMPARE(qRound(strongestNear(peaks[0].Mass + 2)), 64);
        QCOMPARE(qRound(strongestNear(peaks[0].Mass + 4)), 10);
        QVERIFY2(view->toolTip().contains(QStringLiteral("mass, %")), qPrintable(view->toolTip()));
        QVERIFY(shown("pbIsotopePattern"));

        // A charged formula is drawn over m/z.
        f_->EnterFormula(QStringLiteral("C6H8+2"));
        QVERIFY(!view->Peaks().isEmpty());
        QVERIFY(view->toolTip().contains(QStringLiteral("m/z")));

        // A bad formula leaves no stale pattern behind.
        f_->EnterFormula(QStringLiteral("Qz(((9"));
        QVERIFY(view->Peaks().isEmpty());
        QCOMPARE(view->toolTip(), QString());

        // Hidden while an approximate weight is given.
        f_->EnterFormula(QString());
        w<QCheckBox>("cbUnknownFormula")->click();
        QVERIFY(!shown("pbIsotopePattern"));
        // A valid formula ends the weight mode by itself, which must bring back both the view and
        // its peaks.
        f_->EnterFormula(QStringLiteral("CH2Cl2"));
        QVERIFY(shown("pbIsotopePattern"));
        QVERIFY(!view->Peaks().isEmpty());
    }

    // Only a boiling point needs a pressure, and both points need a temperature. "don't know"
    // hides all of these but still counts as an answer, so the red mark stays off.
    void meltingOrBoilingPoint()
    {
        f_->Choose("cb_MeltBoil", QStringLiteral("boiling point"));
        QVERIFY(shown("ve_MeltBoil") && shown("lbl_Temp") && shown("ve_Pressure") && shown("lbl_Pressure"));
        QVERIFY(!red("cb_MeltBoil") && !redText("lblMeltBoil"));
        // The x is refused while typing and the digits around it are kept, so 805 remains.
        QTest::keyClicks(w<QLineEdit>("ve_MeltBoil"), QStringLiteral("80x5"));
        QCOMPARE(text("ve_MeltBoil"), QStringLiteral("805"));
        f_->Choose("cb_MeltBoil", QStringLiteral("melting point"));
        QVERIFY(shown("ve_MeltBoil") && !shown("ve_Pressure"));
        f_->Choose("cb_MeltBoil", QStringLiteral("don't know"));
        QVERIFY(!shown("ve_MeltBoil") && !shown("lbl_Temp"));
        QVERIFY(!red("cb_MeltBoil"));
    }

    // Both solvent lists follow the same rule, so the object name of the list is the test data.
    void unusableSolvent_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("soluble in") << "clb_Solvent";
        QTest::newRow("dissolved in") << "clb_Dissolvedin";
    }
    void unusableSolvent()
    {
        QFETCH(QString, list);
        // name points into this array, which therefore has to be a variable that lives until the
        // end of the test.
        const QByteArray latin = list.toLatin1();
        const char *name = latin.constData();
        f_->Check(name, QStringLiteral("Acetone"));
        f_->Check(name, QStringLiteral("Dimethyl sulfoxide"));
        QCOMPARE(messages_->Lines(),
                 QStringList{QStringLiteral("Error:High boiling solvents like DMF or DMSO are not feasible for MS!")});
        // The refused solvent takes the valid acetone with it: the whole list is cleared, and
        // being required it turns red again.
        QCOMPARE(f_->CheckedCount(name), 0);
        QVERIFY(redText(name));
    }

    // The methanol row and the first radio button follow each other. Checking methanol selects the
    // button, and selecting the button checks methanol; either of the other two buttons unchecks
    // it.
    void methanolCoupling()
    {
        auto *stable = w<QRadioButton>("rgMeOH_Item0");
        f_->Check("clb_Solvent", QStringLiteral("Methanol"));
        QVERIFY(stable->isChecked());
        QVERIFY(!TInputMarks::AreaMarked(w<QWidget>("rgMeOH")));
        w<QRadioButton>("rgMeOH_Item1")->click();
        QVERIFY(!f_->IsChecked("clb_Solvent", QStringLiteral("Methanol")));
        // The sample stores the index of the chosen button, counted from 0.
        QCOMPARE(sample().MeOH, 1);
        stable->click();
        QVERIFY(f_->IsChecked("clb_Solvent", QStringLiteral("Methanol")));
        w<QRadioButton>("rgMeOH_Item2")->click();
        QVERIFY(!f_->IsChecked("clb_Solvent", QStringLiteral("Methanol")));
        QCOMPARE(messages_->Lines(), QStringList());

        // Four solvents and methanol makes five: the whole list goes.
        for (const QString &s : {QStringLiteral("Acetone"), QStringLiteral("Acetonitrile"), QStringLiteral("Water"),
                                 QStringLiteral("Toluene")})
            f_->Check("clb_Solvent", s);
        stable->click();
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Not more than 4 selections allowed!")});
        QCOMPARE(f_->CheckedCount("clb_Solvent"), 0);
        QCOMPARE(sample().Solvents, QString());
        // The button keeps its choice although the methanol row was cleared with the rest.
        // Emptying the list at the limit does not act back on the radio group.
        QVERIFY(stable->isChecked());
    }

    void publicationRequest_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("commentRequired");
        QTest::newRow("reported") << "RadioGroup1_Item0" << "Mass (± 0.2 Da)" << false;
        QTest::newRow("new") << "RadioGroup1_Item1" << "Accurate Mass (± 0.005 Da)" << false;
        QTest::newRow("not new") << "RadioGroup1_Item2" << "Accurate Mass (± 0.005 Da) \n * See Comment *" << true;
    }
    void publicationRequest()
    {
        QFETCH(QString, item);
        QFETCH(QString, request);
        QFETCH(bool, commentRequired);
        f_->FillRequired();
        // The request list takes only one selection. The nominal mass set by FillRequired has to
        // go first, or the second click would clear the list.
        f_->Check("clb_Request", QStringLiteral("Mass (nominal)"), false);
        f_->Check("clb_Request", QStringLiteral("Accurate Mass"));
        QCOMPARE(w<QPlainTextEdit>("ReqInfo")->toPlainText(),
                 QStringLiteral("You will be asked whether the compound is new; accurate mass is only measured for a "
                                "given empirical formula."));
        bool okWasDisabled = false;
        // The handler must be in place before the list is left, because Leave returns only after
        // the dialog is closed. This also keeps the local variables captured by reference alive
        // for as long as the handler needs them.
        OnNextModal([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("MS-Request for Publication"));
            okWasDisabled = !Child<QPushButton>(d, "BitBtnOk")->isEnabled();
            // The temporary array from toLatin1 lives until the end of the whole statement, so its
            // pointer may be used here without a variable.
            Child<QRadioButton>(d, item.toLatin1().constData())->click();
            Child<QPushButton>(d, "BitBtnOk")->click();
        });
        f_->Leave("clb_Request");
        QVERIFY(okWasDisabled);
        QCOMPARE(sample().Request, request);
        QCOMPARE(red("le_Comment"), commentRequired);
        QCOMPARE(f_->ButtonEnabled(), !commentRequired);
        w<QLineEdit>("le_Comment")->setText(QStringLiteral("Needed for the thesis."));
        QVERIFY(!red("le_Comment"));
        QVERIFY(f_->ButtonEnabled());
        // Emptying the comment brings the mark back only for the class that needs one. The
        // requirement belongs to the chosen class and is not used up by having been met once.
        w<QLineEdit>("le_Comment")->clear();
        QCOMPARE(red("le_Comment"), commentRequired);
        QCOMPARE(f_->ButtonEnabled(), !commentRequired);
        // The dialog comes again, with nothing chosen, whenever the list is left.
        OnNextModal([&](QDialog *d) {
            QVERIFY(!Child<QPushButton>(d, "BitBtnOk")->isEnabled());
            Child<QRadioButton>(d, "RadioGroup1_Item1")->click();
            Child<QPushButton>(d, "BitBtnOk")->click();
        });
        // The earlier answer is replaced: after the choice of "new" no comment is needed, so the
        // button is enabled although the field is empty.
        f_->Leave("clb_Request");
        QCOMPARE(sample().Request, QStringLiteral("Accurate Mass (± 0.005 Da)"));
        QVERIFY(f_->ButtonEnabled());
    }

    // Leaving the dialog without an answer unchecks the request altogether. An unclassified
    // publication request would otherwise stay in the list without a text for the form.
    void escapedClassificationDropsTheRequest()
    {
        f_->FillRequired();
        f_->Check("clb_Request", QStringLiteral("Mass (nominal)"), false);
        f_->Check("clb_Request", QStringLiteral("Accurate Mass"));
        OnNextModal([](QDialog *d) { d->reject(); });
        f_->Leave("clb_Request");
        QCOMPARE(f_->CheckedCount("clb_Request"), 0);
        QCOMPARE(sample().Request, QString());
        QVERIFY(!f_->ButtonEnabled());
    }

    void structuralInformation_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK with m/z") << true;
        QTest::newRow("cancelled") << false;
    }
    // OK needs both the ticked box and an m/z value; the tick alone is not enough. Cancelling
    // removes the request together with its info text, even if both had been given.
    void structuralInformation()
    {
        QFETCH(bool, accept);
        f_->FillRequired();
        f_->Check("clb_Request", QStringLiteral("Mass (nominal)"), false);
        f_->Check("clb_Request", QStringLiteral("Structural"));
        // The states are noted in the handler and compared after the dialog has closed. A failing
        // QCOMPARE inside the lambda would only leave the lambda, before a button is pressed.
        bool okStates[3] = {};
        OnNextModal([&](QDialog *d) {
            auto *ok = Child<QPushButton>(d, "BitBtnOk");
            auto *understand = Child<QCheckBox>(d, "cbUnderstand");
            okStates[0] = ok->isEnabled();
            understand->setChecked(true);
            okStates[1] = ok->isEnabled();
            Child<QLineEdit>(d, "mzValue")->setText(QStringLiteral(" 523"));
            okStates[2] = ok->isEnabled();
            Child<QPushButton>(d, accept ? "BitBtnOk" : "BitBtn1")->click();
        });
        f_->Leave("clb_Request");
        QCOMPARE(okStates[0], false);
        QCOMPARE(okStates[1], false);
        QCOMPARE(okStates[2], true);
        if (accept) {
            QCOMPARE(sample().Request, QStringLiteral("Fragmentation of m/z 523"));
            QVERIFY(f_->ButtonEnabled());
        } else {
            QCOMPARE(f_->CheckedCount("clb_Request"), 0);
            QCOMPARE(sample().Request, QString());
            QCOMPARE(w<QPlainTextEdit>("ReqInfo")->toPlainText(), QString());
            QVERIFY(redText("clb_Request"));
            QVERIFY(!f_->ButtonEnabled());
        }
    }

    // These requests have a text as soon as they are checked. A second selection clears both, so
    // the wanted one has to be checked again on the empty list.
    void requestsWithoutFollowUp()
    {
        f_->FillRequired();
        QCOMPARE(sample().Request, QStringLiteral("Mass (± 0.2 Da)"));
        f_->Leave("clb_Request"); // no dialog
        f_->Check("clb_Request", QStringLiteral("Unknown Compound"));
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:In this case only one selection allowed!")});
        QCOMPARE(f_->CheckedCount("clb_Request"), 0);
        QVERIFY(!f_->ButtonEnabled());
        f_->Check("clb_Request", QStringLiteral("Unknown Compound"));
        QCOMPARE(sample().Request, QStringLiteral("Unknown Compound, Identification"));
        QVERIFY(f_->ButtonEnabled());
    }

    // Two methods are allowed, listed in the order of the list although ESI was clicked first. The
    // third clears the list and the info text. As methods are optional, the empty list does not
    // turn red.
    void methods()
    {
        f_->Check("clb_MSMethod", QStringLiteral("ESI"));
        f_->Check("clb_MSMethod", QStringLiteral("EI"));
        QCOMPARE(sample().Methods, QStringLiteral("EI\nESI"));
        QCOMPARE(w<QPlainTextEdit>("MethodInfo")->toPlainText(),
                 QStringLiteral("EI: Volatile, thermally stable compounds up to about 800 Da.\n"
                                "ESI: Polar and ionic compounds; the sample must dissolve in MeOH or MeCN."));
        f_->Check("clb_MSMethod", QStringLiteral("FD"));
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Not more than 2 selections allowed!")});
        QCOMPARE(sample().Methods, QString());
        QCOMPARE(w<QPlainTextEdit>("MethodInfo")->toPlainText(), QString());
        QVERIFY(!redText("clb_MSMethod"));
    }

    void separation()
    {
        f_->FillRequired();
        f_->Check("clb_Separation", QStringLiteral("HPLC"));
        QVERIFY(shown("ed_ChroParams") && shown("lblChroParams"));
        QCOMPARE(w<QLabel>("lblChroParams")->text(), QStringLiteral("Eluent and Gradient"));
        QCOMPARE(w<QLineEdit>("ed_ChroParams")->toolTip(), QStringLiteral("e.g. MeCN/H2O 10:90 to 100:0 in 20 min"));
        QCOMPARE(w<QPlainTextEdit>("SeparationInfo")->toPlainText(), QStringLiteral("C18 column; give eluent and gradient."));
        // Choosing a separation is optional, but once it is chosen its parameters are required.
        // Label and tool tip come from the chosen entry.
        QVERIFY(red("ed_ChroParams"));
        QVERIFY(!f_->ButtonEnabled());
        w<QLineEdit>("ed_ChroParams")->setText(QStringLiteral("MeCN/H2O 5:95"));
        QVERIFY(!red("ed_ChroParams"));
        QVERIFY(f_->ButtonEnabled());
        QCOMPARE(sample().Separation, QStringLiteral("HPLC (reversed phase)"));
        f_->Leave("clb_Separation"); // only GC has a dialog

        f_->Check("clb_Separation", QStringLiteral("SEC"));
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Error:Not more than 1 selection allowed!")});
        QCOMPARE(f_->CheckedCount("clb_Separation"), 0);
        QVERIFY(!shown("ed_ChroParams"));
        QCOMPARE(w<QLabel>("lblChroParams")->text(), QStringLiteral("Separation Parameters"));
        QCOMPARE(w<QLabel>("lblChroParams")->toolTip(), QString());
        QCOMPARE(w<QPlainTextEdit>("SeparationInfo")->toPlainText(), QString());
        // With the list cleared the parameters are no longer asked for, so the form is complete
        // again. The text typed for HPLC does not stand in the way.
        QVERIFY(f_->ButtonEnabled());
    }

    // The reminder for GC cannot be escaped: it closes only through OK, and OK needs the ticked
    // box.
    void gasChromatographyReminder()
    {
        f_->Check("clb_Separation", QStringLiteral("GC"));
        QCOMPARE(w<QLabel>("lblChroParams")->text(), QStringLiteral("Temperature Program"));
        bool okWasDisabled = false;
        bool escapeKeptIt = false;
        OnNextModal([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("GC/MS Sample Preparation"));
            okWasDisabled = !Child<QPushButton>(d, "BitBtnOk")->isEnabled();
            d->reject();
            // Read right after reject: the dialog must still be visible, otherwise the reminder
            // could be skipped with the Escape key.
            escapeKeptIt = d->isVisible();
            Child<QCheckBox>(d, "cbUnderstand")->click();
            Child<QPushButton>(d, "BitBtnOk")->click();
        });
        f_->Leave("clb_Separation");
        QVERIFY(okWasDisabled);
        QVERIFY(escapeKeptIt);
        // The box keeps its state: the second showing can be closed at once.
        OnNextModal([](QDialog *d) {
            QVERIFY(Child<QPushButton>(d, "BitBtnOk")->isEnabled());
            Child<QPushButton>(d, "BitBtnOk")->click();
        });
        f_->Leave("clb_Separation");
    }

    void practicalCourse_data()
    {
        QTest::addColumn<bool>("course");
        QTest::newRow("practical course signs") << true;
        QTest::newRow("own group does not") << false;
    }
    // Compares a course sample with one of the user's own group, from the switch down to the
    // printed report. The second case turns the switch on and off again, to prove that the user's
    // own data come back.
    void practicalCourse()
    {
        QFETCH(bool, course);
        auto &context = f_->main->Context();
        if (course) {
            w<QCheckBox>("cbPracticalCourse_MS")->click();
            QVERIFY(context.PracticalCourseMode);
            // The course replaces the group of the logged-on user in the shared context, so
            // whatever reads the user from there sees the course.
            QCOMPARE(context.CurrentUser.Group, QStringLiteral("PRA"));
            QCOMPARE(context.CurrentUser.GroupLong, QStringLiteral("Praktikum"));
            QVERIFY(!shown("cbSampleReturn") && shown("lblNoSampleReturn"));
            QCOMPARE(w<QLabel>("lblNoSampleReturn")->toolTip(),
                     QStringLiteral("No sample return available for practical courses!"));
        } else {
            w<QCheckBox>("cbSampleReturn")->click();
            w<QCheckBox>("cbPracticalCourse_MS")->click();
            w<QCheckBox>("cbPracticalCourse_MS")->click();
            QVERIFY(!context.PracticalCourseMode);
            QCOMPARE(context.CurrentUser.Group, QStringLiteral("BEC"));
            QCOMPARE(context.CurrentUser.Surname, QStringLiteral("Brandt"));
            QVERIFY(shown("cbSampleReturn") && !shown("lblNoSampleReturn"));
            // The wish for a sample return was ticked before the switch and is not restored
            // afterwards; it has to be given again.
            QVERIFY(!w<QCheckBox>("cbSampleReturn")->isChecked());
            QVERIFY(w<QLabel>("lblNoSampleReturn")->toolTip().startsWith(QStringLiteral("Check, if you need")));
        }
        // The sample name starts anew with the NameID after the switch.
        f_->FillRequired();
        QVERIFY(f_->ButtonEnabled());
        // The preview opens as a modal dialog while the button is being clicked, so the handler
        // that closes it has to be set first.
        OnNextModal([](QDialog *preview) { Child<QPushButton>(preview, "btnClose")->click(); });
        w<QPushButton>("btnMS")->click();
        const auto &report = f_->main->IssuingService().Issuer().Report().Template();
        for (const char *object : {"GetSignatureBMP", "SignatureLine", "Signature"}) {
            // Find gives a pointer, so each object is checked for existence before its visibility
            // is read. The three signature objects are visible for a course and hidden otherwise.
            QVERIFY2(report.Find(QLatin1String(object)), object);
            QCOMPARE(report.Find(QLatin1String(object))->Visible, course);
        }
        QCOMPARE(messages_->Lines(), QStringList());
    }

    // The rule is applied directly, without logging on an external user. Both switches go, and the
    // label explains why.
    void externalUsersGetNoSwitches()
    {
        f_->tab->ApplySampleReturnRule(TMSTab::SampleReturn::External);
        QVERIFY(!shown("cbPracticalCourse_MS") && !shown("cbSampleReturn"));
        QCOMPARE(w<QLabel>("lblNoSampleReturn")->toolTip(), QStringLiteral("No sample return available for external users!"));
    }

    void keyboard()
    {
        f_->main->show();
        // Focus and mnemonics work only in an active window, so the window is shown and the test
        // waits until it is active.
        QApplication::setActiveWindow(f_->main);
        QVERIFY(QTest::qWaitForWindowActive(f_->main));
        auto *name = w<QLineEdit>("ed_SampleNameMS");
        name->setFocus();
        name->setCursorPosition(name->text().size());
        QTest::keyClicks(name, QStringLiteral("7"));
        // Tab leaves the field for the formula, with the exit check.
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w<QWidget>("edFormula"));
        QTest::keyClicks(w<QLineEdit>("edFormula"), QStringLiteral("C6H12O6"));
        QTest::keyClick(w<QLineEdit>("edFormula"), Qt::Key_Tab);
        // The Tab key goes from the formula straight to the check box; the mass fields in the same
        // area are passed over.
        QCOMPARE(QApplication::focusWidget(), w<QWidget>("cbUnknownFormula"));
        QCOMPARE(text("edMonoMassIUPAC"), QStringLiteral("180.0634"));
        // The group captions carry mnemonics; a box entered again returns to the control last used in it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w<QWidget>("clb_Request"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w<QWidget>("rgMeOH_Item0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w<QWidget>("clb_Request"));
        // Alt+S leads to the same radio button as Alt+M before: the button was the last control
        // used in the box that S stands for.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w<QWidget>("rgMeOH_Item0"));
        QCOMPARE(text("ed_SampleNameMS"), QStringLiteral("ABR-7"));
        QCOMPARE(messages_->Lines(), QStringList());
        f_->main->hide();
    }

    void reactionScheme()
    {
        // Created on the heap and never deleted here, because the clipboard takes ownership of it.
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/svg+xml"),
                      QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"150\">"
                                        "<text x=\"10\" y=\"80\">A + B</text></svg>"));
        QGuiApplication::clipboard()->setMimeData(mime);
        w<QPushButton>("btn_InsertFromClipboard")->click();
        QCOMPARE(f_->tab->Scheme().size(), QSize(2010, 754));
        // The sample gets the picture in its scaled size, 2010 wide and 2010 * 150 / 400 = 754
        // high, the same as the tab holds.
        QCOMPARE(sample().Scheme.size(), QSize(2010, 754));
        QVERIFY(!w<QLabel>("img_Preview")->pixmap().isNull());

        // Text is no picture: the scheme inserted before is gone as well.
        QGuiApplication::clipboard()->setText(QStringLiteral("C6H12O6"));
        w<QPushButton>("btn_InsertFromClipboard")->click();
        QCOMPARE(messages_->Lines(), QStringList{QStringLiteral("Clipboard Error:Desired format not found!")});
        // A failed insertion empties the scheme and the preview instead of keeping the old
        // picture, so both always match the last attempt.
        QVERIFY(f_->tab->Scheme().isNull());
        QVERIFY(w<QLabel>("img_Preview")->pixmap().isNull());

        QImage raster(300, 300, QImage::Format_RGB32);
        raster.fill(Qt::gray);
        QGuiApplication::clipboard()->setImage(raster);
        w<QPushButton>("btn_InsertFromClipboard")->click();
        // A square picture stays square, so 300 x 300 becomes 2010 x 2010. This height is still
        // accepted.
        QCOMPARE(f_->tab->Scheme().size(), QSize(2010, 2010));
        w<QPushButton>("btn_ClearScheme")->click();
        QVERIFY(f_->tab->Scheme().isNull());
        QVERIFY(w<QLabel>("img_Preview")->pixmap().isNull());
    }
};

// Supplies a main function with a QApplication, which the widgets need before the first of them is
// created.
QTEST_MAIN(TestMSTab)
#include "tst_mstab.moc"
