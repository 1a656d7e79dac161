/*
 * Checks how formula texts are read into entries of symbol, isotope label and count, and how
 * unreadable texts are reported. Table-driven tests cover accepted texts with their charge and
 * rejected ones with caption, message and the position of the problem; others cover the busy
 * indicator, very deep nesting and the 32-bit limits. A second, deliberately simple parser in the
 * same source reads thousands of random short texts, and its verdict, entries and messages are
 * compared with those of TFormula. Element and isotope lookups need the tables that the test class
 * loads before its first test.
 */
#include "busyindicator.h"
#include "chemtestsupport.h"
#include "tformula.h"
#include "tpsedmodul.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>

using namespace MS;

namespace {

// "C:-1:24 H:-1:44" — symbol, isotope label and count of each entry in list order.
QString entriesOf(const TFormula &formula)
{
    // Charge signs are entries as well and show up as "+:-1:2"; a label of -1 stands for an atom
    // without one.
    QStringList entries;
    for (int i = 0; i < formula.Count(); ++i) {
        const TElement *e = formula.Items(i);
        entries << QStringLiteral("%1:%2:%3").arg(e->Symbol).arg(e->Isotope).arg(e->Count);
    }
    return entries.join(u' ');
}

// The parser written out literally as a recursion over copied strings: slow
// and stack-hungry, but obviously the intended reading. Short random texts
// must give the same result as the real parser.
class ReferenceParser
{
public:
    // Uses the same CleanText as the real parser, so the comparison covers the reading of the
    // cleaned text and not the cleaning. Results of the previous call are cleared first, which
    // lets one object serve many texts.
    bool Parse(const QString &text)
    {
        entries.clear();
        counts.clear();
        message.clear();
        if (!Group(QString::fromLatin1(TFormula::CleanText(text)), 1))
            return false;
        // A text made of signs alone, such as "++", yields entries but no element and is refused.
        for (const QString &key : std::as_const(entries))
            if (!key.startsWith(u'+') && !key.startsWith(u'-'))
                return true;
        message = QStringLiteral("Error: the formula holds no element!");
        return false;
    }

    QStringList entries; // "symbol:isotope" keys in order, counts beside them
    QList<int> counts;
    // Stays empty when a text is rejected without a wording to compare; the caller then checks
    // only that both parsers fail.
    QString message;

private:
    // Says where the text after a closing parenthesis stops belonging to the multiplier. A ')' is
    // not among the stops, so "(C)2)(H" yields the multiplier "2)", which is then refused as a
    // number.
    static bool stopsMultiplier(QChar c) { return c == u'^' || c.isLetter() || c == u'+' || c == u'-' || c == u'('; }

    // Reads one level of the formula. If it holds a group, the first one is cut out and read with
    // its own factor, then the remaining text is read with the old multiplier; a text without
    // groups is consumed symbol by symbol from the front. The text is passed by value because that
    // loop shortens it.
    bool Group(QString text, int multiplier)
    {
        if (text.isEmpty())
            return true;
        // Only the totals are compared here; a wrong order such as ")(" passes and is caught by
        // the scan below.
        if (text.count(u'(') != text.count(u')')) {
            message = QStringLiteral("Open and Closed Parentheses do not match!");
            return false;
        }
        if (text.contains(u'(')) {
            const qsizetype open = text.indexOf(u'(');
            qsizetype close = -1;
            int depth = 0;
            // Looks for the ')' that returns the depth from 1 to 0. In ")(" the depth goes to -1
            // and back to 0, never reaching 1, so close stays -1.
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == u'(')
                    ++depth;
                else if (text[i] == u')') {
                    if (depth == 1) {
                        close = i;
                        break;
                    }
                    --depth;
                }
            }
            // A distance of 1 between the two parentheses means "()", which shares its message
            // with the case where no group closes.
            if (close < 0 || close - open <= 1) {
                message = QStringLiteral("Empty Parenthesis Value!");
                return false;
            }
            qsizetype end = close + 1;
            while (end < text.size() && !stopsMultiplier(text[end]))
                ++end;
            const QString multiplierText = text.mid(close + 1, end - close - 1);
            // A group without a number keeps the multiplier of its surroundings; with a number the
            // two are multiplied. In "((CH3)2N)3" the CH3 gets 2 * 3 = 6 and the N gets 3.
            int factor = multiplier;
            if (!multiplierText.isEmpty()) {
                bool ok = false;
                factor = multiplierText.toInt(&ok) * multiplier;
                if (!ok)
                    return false;
            }
            const QString inner = text.mid(open + 1, close - open - 1);
            // The text on both sides of the group closes up, so "C(O)2l" leaves "Cl", which is
            // then read as chlorine.
            const QString rest = text.left(open) + text.mid(end);
            // The group goes first, which puts its entries ahead of those from the text around it.
            if (!Group(inner, factor))
                return false;
            return rest.isEmpty() || Group(rest, multiplier);
        }
        // Refused without a message, at the start of the formula as well as inside a group, as in
        // "(C)(2H)".
        if (text[0].isDigit())
            return false;
        while (!text.isEmpty()) {
            int mass = -1;
            if (text[0] == u'^') {
                qsizetype end = 1;
                // The label runs to the next letter or sign, so a second caret is swallowed too:
                // "^^13C" yields "^13", which is no number.
                while (end < text.size() && !(text[end].isLetter() || text[end] == u'+' || text[end] == u'-'))
                    ++end;
                bool ok = false;
                mass = text.mid(1, end - 1).toInt(&ok);
                // A label that reaches the end of the text has no element to belong to.
                if (!ok || end == text.size())
                    return false;
                text.remove(0, end);
            }
            // If no length matches, the first three characters stand as the symbol, and the error
            // message names them all: "Xy2O" is reported as Xy2.
            QString symbol = text.left(3);
            // The longest match wins, so "Co" is cobalt, while "CO" falls back to C and leaves the
            // O for the next pass.
            for (qsizetype length = std::min<qsizetype>(3, text.size()); length > 0; --length)
                if (TElement::IsElementSymbol(text.left(length))) {
                    symbol = text.left(length);
                    break;
                }
            text.remove(0, symbol.size());
            int count = multiplier;
            if (!text.isEmpty() && text[0].isDigit()) {
                qsizetype end = 0;
                while (end < text.size() && !(text[end].isLetter() || text[end] == u'+' || text[end] == u'-' || text[end] == u'^'))
                    ++end;
                // No range check is needed for the random texts: with ten characters at most, nine
                // digits can follow a symbol, which stays below 2147483647.
                count = text.left(end).toInt() * multiplier;
                text.remove(0, end);
            }
            // SetElement decides whether symbol and isotope exist and supplies the wording of the
            // refusal.
            TElement check;
            if (!check.SetElement(mass, symbol, count)) {
                message = check.ErrorMessage;
                return false;
            }
            // The label is part of the key, so ^13C and plain C stay separate entries. A repeated
            // key adds to the first one and keeps its place in the order.
            const QString key = QStringLiteral("%1:%2").arg(symbol).arg(mass);
            const qsizetype at = entries.indexOf(key);
            if (at < 0) {
                entries << key;
                counts << count;
            } else {
                counts[at] += count;
            }
        }
        return true;
    }
};

} // namespace

class TestFormulaParser : public QObject
{
    Q_OBJECT

private slots:
    // Parsing looks up symbols and isotopes, so the tables have to exist before any test runs.
    void initTestCase() { tables_ = std::make_unique<TPSEDModul>(ChemTest::shippedTablesFolder()); }
    void cleanupTestCase() { tables_.reset(); }

    void parses_data();
    void parses();
    void failures_data();
    void failures();
    void leadingDigitFailsWithoutMessage();
    void busyIndicatorIsAlwaysReset();
    void deeplyNestedGroups();
    void groupMultipliersBeyond32BitsFail();
    void agreesWithTheLiteralRecursion();

private:
    std::unique_ptr<TPSEDModul> tables_;
};

void TestFormulaParser::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("charge");
    QTest::newRow("group with multiplier") << "(C12H22O11)2" << "C:-1:24 H:-1:44 O:-1:22" << 0;
    QTest::newRow("blanks") << "C12 H22 O11" << "C:-1:12 H:-1:22 O:-1:11" << 0;
    QTest::newRow("dots") << "C12.H22.O11" << "C:-1:12 H:-1:22 O:-1:11" << 0;
    QTest::newRow("cobalt") << "Co" << "Co:-1:1" << 0;
    QTest::newRow("carbon monoxide") << "CO" << "C:-1:1 O:-1:1" << 0;
    QTest::newRow("carbon-13 methane") << "^13CH4" << "C:13:1 H:-1:4" << 0;
    // The two carbons differ in label and stay apart, while the hydrogens from both sides add up
    // to 6.
    QTest::newRow("label makes its own entry") << "^13CH3CH3" << "C:13:1 H:-1:6 C:-1:1" << 0;
    QTest::newRow("acetate") << "CH3COO-" << "C:-1:2 H:-1:3 O:-1:2 -:-1:1" << -1;
    QTest::newRow("charge with count") << "C6H8+2" << "C:-1:6 H:-1:8 +:-1:2" << 2;
    QTest::newRow("charge repeated") << "C6H8++" << "C:-1:6 H:-1:8 +:-1:2" << 2;
    // A count follows its symbol, so 72 goes to H and the plus stands for a single charge.
    QTest::newRow("digit before sign belongs to the symbol") << "H72+" << "H:-1:72 +:-1:1" << 1;
    QTest::newRow("plus and minus cancel") << "C6H8+-" << "C:-1:6 H:-1:8 +:-1:1 -:-1:1" << 0;
    QTest::newRow("subscript digits") << "C\u2086H\u2081\u2082O\u2086" << "C:-1:6 H:-1:12 O:-1:6" << 0;
    // Subscripts turn into plain digits before counts are read, so a subscript 2 followed by 3
    // makes 23.
    QTest::newRow("subscript and plain digits mix") << "CH\u20823" << "C:-1:1 H:-1:23" << 0;
    QTest::newRow("count zero") << "C0H4" << "C:-1:0 H:-1:4" << 0;
    QTest::newRow("nested groups") << "((CH3)2N)3" << "C:-1:6 H:-1:18 N:-1:3" << 0;
    // The group gives C2 and H4 first; the remaining "CH3OH" then adds C1, H4 and O1.
    QTest::newRow("group entries come first") << "CH3(CH2)2OH" << "C:-1:3 H:-1:8 O:-1:1" << 0;
    QTest::newRow("groups before the text around them") << "C(O)2(N)3" << "O:-1:2 N:-1:3 C:-1:1" << 0;
    QTest::newRow("text beside a group closes up") << "C(O)2l" << "O:-1:2 Cl:-1:1" << 0;
    // With the dot gone the text reads "CuSO45H2O": 45 oxygens plus the one at the end make 46.
    QTest::newRow("removed character joins digits") << "CuSO4\u00b75H2O" << "Cu:-1:1 S:-1:1 O:-1:46 H:-1:2" << 0;
    QTest::newRow("longest symbol") << "CoCOCl" << "Co:-1:1 C:-1:1 O:-1:1 Cl:-1:1" << 0;
    QTest::newRow("repeated symbols add up") << "CH3CH2OH" << "C:-1:2 H:-1:6 O:-1:1" << 0;
    QTest::newRow("largest count") << "C2147483647" << "C:-1:2147483647" << 0;
}

void TestFormulaParser::parses()
{
    QFETCH(QString, text);
    QFETCH(QString, entries);
    QFETCH(int, charge);
    TFormula formula;
    QVERIFY2(formula.Parse(text), qPrintable(formula.ErrorMessage));
    QCOMPARE(entriesOf(formula), entries);
    QCOMPARE(formula.Charge, charge);
    // Entries with count 0 must be valid too, as the "count zero" row shows.
    for (int i = 0; i < formula.Count(); ++i)
        QVERIFY(formula.Items(i)->Valid);
}

void TestFormulaParser::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    // The line under the formula field: what is wrong, and where in the text
    // as typed (removed characters and subscripts count).
    QTest::addColumn<QString>("problem");
    const QString parenthesis = QStringLiteral("Parenthesis Error");
    const QString number = QStringLiteral("Number Error");
    const QString unmatched = QStringLiteral("Open and Closed Parentheses do not match!");
    QTest::newRow("empty group") << "()" << parenthesis << "Empty Parenthesis Value!" << "empty parentheses at 1";
    // Positions count from 1. The message speaks of an empty parenthesis, while the problem line
    // names the character that breaks the balance.
    QTest::newRow("reversed") << ")(" << parenthesis << "Empty Parenthesis Value!" << "unbalanced ')' at 1";
    QTest::newRow("not closed") << "(CH3" << parenthesis << unmatched << "unbalanced '(' at 1";
    QTest::newRow("stray close after a formula") << "C6H12O6)" << parenthesis << unmatched << "unbalanced ')' at 8";
    // Two of each kind, so the totals match, but the leading ')' keeps every later '(' from
    // opening a first level.
    QTest::newRow("stray close, no group closes") << "C)(H)(O" << parenthesis << "Empty Parenthesis Value!"
                                                  << "unbalanced ')' at 2";
    QTest::newRow("stray close, unbalanced inside") << "C)((H)" << parenthesis << unmatched << "unbalanced ')' at 2";
    QTest::newRow("open group inside a closed one") << "C((H)O" << parenthesis << unmatched << "unbalanced '(' at 2";
    QTest::newRow("unknown symbol takes three characters") << "Xy2O" << "Non Existing Element" << "Error: Xy2 is no Element!"
                                                           << "unknown element symbol 'Xy2' at 1";
    // The blank is dropped before parsing but still counts for the position, which puts the first
    // X at 7.
    QTest::newRow("unknown symbol after removed characters") << "C6 H5-Xx2" << "Non Existing Element"
                                                             << "Error: Xx2 is no Element!"
                                                             << "unknown element symbol 'Xx2' at 7";
    // The closing parenthesis ends the symbol after two characters, so the digit behind it is not
    // drawn into the name.
    QTest::newRow("unknown symbol after subscripts, in a group") << "C₆H₅(Qq)2" << "Non Existing Element"
                                                                 << "Error: Qq is no Element!"
                                                                 << "unknown element symbol 'Qq' at 6";
    QTest::newRow("case matters") << "co" << "Non Existing Element" << "Error: co is no Element!"
                                  << "unknown element symbol 'co' at 1";
    QTest::newRow("isotope not in the table") << "CH3^14O" << "Non Existing Isotop Error" << "14 is no Isotop of Element O!"
                                              << "no isotope 14 of O at 4";
    QTest::newRow("caret without digits") << "^C" << number << "Error: '' is no valid number!"
                                          << "isotope label '^' without a number at 1";
    QTest::newRow("double caret") << "^^13C" << number << "Error: '^13' is no valid number!"
                                  << "isotope label '^^13' is no number at 1";
    QTest::newRow("multiplier with a parenthesis") << "(C)2)(H" << number << "Error: '2)' is no valid number!"
                                                   << "'2)' is no number at 4";
    QTest::newRow("label at the end") << "CH4^13" << "Formula Error" << "Error: the isotope label ^13 stands without an element!"
                                      << "isotope label '^13' without an element at 4";
    QTest::newRow("label beyond 32 bits") << "^99999999999C" << number << "Error: '99999999999' is no valid number!"
                                          << "isotope label '^99999999999' is no number at 1";
    QTest::newRow("count beyond 32 bits") << "C99999999999" << number << "Error: the count of C exceeds 2147483647!"
                                          << "count of C too large at 2";
    // 100000 * 30000 = 3000000000 exceeds 2147483647 although each number fits; the position is
    // that of the count, not of the multiplier.
    QTest::newRow("count times multiplier beyond 32 bits") << "(C100000)30000" << number
                                                           << "Error: the count of C exceeds 2147483647!"
                                                           << "count of C too large at 3";
    // The first entry is already at the limit, so the second C, the twelfth character, makes the
    // sum one too large.
    QTest::newRow("sum of counts beyond 32 bits") << "C2147483647C" << number << "Error: the count of C exceeds 2147483647!"
                                                  << "count of C too large at 12";
    // 70000 * 70000 = 4900000000. The inner multiplier is blamed, since it is the one that takes
    // the product past the limit when groups are read from the outside in.
    QTest::newRow("multiplier beyond 32 bits") << "((C)70000)70000" << number
                                               << "Error: the group multiplier 70000 is too large!"
                                               << "group multiplier 70000 too large at 5";
    const QString noElement = QStringLiteral("Error: the formula holds no element!");
    QTest::newRow("empty") << "" << "Formula Error" << noElement << "no element in the formula";
    QTest::newRow("only blanks and punctuation") << " . , ; " << "Formula Error" << noElement << "no element in the formula";
    QTest::newRow("only characters that are removed") << "%%" << "Formula Error" << noElement << "no element in the formula";
    QTest::newRow("only a charge") << "++" << "Formula Error" << noElement << "no element in the formula";
}

void TestFormulaParser::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, problem);
    // The same object parses the failing text and then a good one, so leftovers of the failure
    // would show.
    TFormula formula;
    QVERIFY(!formula.Parse(text));
    QCOMPARE(formula.ErrorCaption, caption);
    QCOMPARE(formula.ErrorMessage, message);
    QCOMPARE(formula.Problem, problem);
    // Cleared by the next text that parses.
    QVERIFY(formula.Parse(QStringLiteral("C6H12O6")));
    QVERIFY(formula.Problem.isEmpty());
}

void TestFormulaParser::leadingDigitFailsWithoutMessage()
{
    TFormula formula;
    QVERIFY(!formula.Parse(QStringLiteral("2H2O")));
    QVERIFY(formula.ErrorMessage.isEmpty());
    QVERIFY(formula.ErrorCaption.isEmpty());
    // The line under the field still says why.
    QCOMPARE(formula.Problem, QStringLiteral("number before the first element at 1"));

    // The texts of an earlier failure stay as they were, but not its problem.
    QVERIFY(!formula.Parse(QStringLiteral("Xy")));
    // This failure sets no message of its own, so the one for Xy is still there, while the problem
    // line is replaced on each parse.
    QVERIFY(!formula.Parse(QStringLiteral("(C)(2H)")));
    QCOMPARE(formula.ErrorMessage, QStringLiteral("Error: Xy is no Element!"));
    QCOMPARE(formula.Problem, QStringLiteral("number before the first element at 5"));
}

void TestFormulaParser::busyIndicatorIsAlwaysReset()
{
    QList<bool> states;
    // The hook refers to the local list, so the previous hook has to be put back before this
    // function returns normally.
    const auto previous = Quorvel::BusyIndicator::SetHook([&](bool busy) { states << busy; });
    // Mixes texts that parse with ones that fail for different reasons, so that early returns are
    // covered as well.
    for (const char *text : {"C6H12O6", "(CH3", "^C", "Xy", "2H2O", "((C)2)3"}) {
        states.clear();
        TFormula formula;
        formula.Parse(QString::fromLatin1(text));
        // Exactly one switch on and one off for each parse; nested groups must not toggle the
        // indicator again.
        QCOMPARE(states, (QList<bool>{true, false}));
        QVERIFY(!Quorvel::BusyIndicator::IsBusy());
    }
    Quorvel::BusyIndicator::SetHook(previous);
}

// A pasted text may hold any number of parentheses: the parse must neither
// exhaust the stack nor slow down with the square of the depth.
void TestFormulaParser::deeplyNestedGroups()
{
    const int depth = 200000;
    TFormula formula;
    QVERIFY(formula.Parse(QString(depth, u'(') + QStringLiteral("CH3") + QString(depth, u')')));
    QCOMPARE(entriesOf(formula), QStringLiteral("C:-1:1 H:-1:3"));

    // Twenty nested doublings multiply up to 2^20 = 1048576.
    QString doubled = QStringLiteral("C");
    for (int i = 0; i < 20; ++i)
        doubled = u'(' + doubled + QStringLiteral(")2");
    QVERIFY(formula.Parse(doubled));
    QCOMPARE(entriesOf(formula), QStringLiteral("C:-1:1048576"));

    // One ')' short: the failing path has to cope with the same depth.
    QVERIFY(!formula.Parse(QString(depth, u'(') + QString(depth - 1, u')')));
    QCOMPARE(formula.ErrorMessage, QStringLiteral("Open and Closed Parentheses do not match!"));
}

void TestFormulaParser::groupMultipliersBeyond32BitsFail()
{
    QString nested = QStringLiteral("C");
    for (int i = 0; i < 30; ++i)
        nested = u'(' + nested + QStringLiteral(")2");
    TFormula formula;
    QVERIFY(formula.Parse(nested));
    // Thirty doublings give 2^30, which still fits. One more makes 2147483648, just past the
    // largest 32-bit count, and the parse must fail instead of wrapping round.
    QCOMPARE(formula.Items(0)->Count, 1 << 30);
    QVERIFY(!formula.Parse(u'(' + nested + QStringLiteral(")2")));
    QCOMPARE(formula.ErrorCaption, QStringLiteral("Number Error"));
}

void TestFormulaParser::agreesWithTheLiteralRecursion()
{
    // Parentheses appear twice to make groups more likely, and the small l and o allow two-letter
    // symbols such as Cl and Co.
    const QString alphabet = QStringLiteral("CHNOClo()()^+-1230 ");
    // The fixed seed repeats the same texts on each run, so a mismatch can be reproduced.
    QRandomGenerator random(20261213);
    ReferenceParser reference;
    for (int round = 0; round < 30000; ++round) {
        QString text;
        // The upper bound is exclusive: lengths run from 1 to 10.
        const int length = random.bounded(1, 11);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(alphabet.size())];
        // A new object for each text, because messages of an earlier failure would otherwise
        // remain and spoil the comparison.
        TFormula formula;
        const bool ok = formula.Parse(text);
        const bool expected = reference.Parse(text);
        QVERIFY2(ok == expected, qPrintable(QStringLiteral("'%1': parser %2, reference %3").arg(text).arg(ok).arg(expected)));
        if (ok) {
            QStringList keys;
            for (int i = 0; i < reference.entries.size(); ++i)
                keys << reference.entries[i] + u':' + QString::number(reference.counts[i]);
            // Compares order as well as content, since the entries are joined in the sequence in
            // which they were found.
            QVERIFY2(entriesOf(formula) == keys.join(u' '),
                     qPrintable(text + QStringLiteral(" | ") + entriesOf(formula) + QStringLiteral(" | ") + keys.join(u' ')));
        } else if (!reference.message.isEmpty()) {
            QVERIFY2(formula.ErrorMessage == reference.message, qPrintable(text));
        }
    }
}

QTEST_GUILESS_MAIN(TestFormulaParser)
#include "tst_formulaparser.moc"
