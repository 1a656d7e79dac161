/*
 * Tests the element and isotope tables through the module that loads them, TPSEDModul, and through
 * TElement, which looks up symbols, isotopes and masses. TElement is never handed the module, so
 * each test keeps a TPSEDModul alive in a local variable while it uses entries. Tests of ordinary
 * symbols and labels read the shipped tables; those of limits and faulty files write their own
 * into a temporary folder. Problems with the files show when the module is built, a bad mass only
 * when it is read.
 */
#include "chemtestsupport.h"
#include "orderlystop.h"
#include "telement.h"
#include "tpsedmodul.h"

#include <QTest>
#include <stdexcept>
#include <sys/stat.h>

using namespace MS;

class TestElementTables : public QObject
{
    Q_OBJECT

private slots:
    void symbolsAreExactAndCaseSensitive_data();
    void symbolsAreExactAndCaseSensitive();
    void unknownSymbolKeepsTheFormerOne();
    void isotopeLabels_data();
    void isotopeLabels();
    void decimalPointAndCommaGiveTheSameMass();
    void missingTableFiles_data();
    void missingTableFiles();
    void wrongHeaderRowFailsToOpen();
    void tableThatIsNoFileOfItsSizeFailsToOpen_data();
    void tableThatIsNoFileOfItsSizeFailsToOpen();
    void blockLongerThanTheTableStopsAtItsEnd();
    void noIsoOfOneUsesTheFirstRowOnly();
    void massThatIsNoNumberFailsWhenRead();
    void symbolsOfAnyLengthAndTheFirstOfTwinRows();
};

void TestElementTables::symbolsAreExactAndCaseSensitive_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("known");
    QTest::newRow("cobalt") << "Co" << true;
    QTest::newRow("CO is no element") << "CO" << false;
    QTest::newRow("lower case c") << "c" << false;
    // The charges are entries of the element table like any symbol, so they pass the same lookup.
    QTest::newRow("positive charge") << "+" << true;
    QTest::newRow("negative charge") << "-" << true;
    QTest::newRow("with a blank") << "C " << false;
}

void TestElementTables::symbolsAreExactAndCaseSensitive()
{
    QFETCH(QString, symbol);
    QFETCH(bool, known);
    TPSEDModul tables(ChemTest::shippedTablesFolder());
    // The static test and SetSymbol() are checked against the same row, so the two cannot drift
    // apart unnoticed.
    QCOMPARE(TElement::IsElementSymbol(symbol), known);
    TElement entry;
    QCOMPARE(entry.SetSymbol(symbol), known);
}

void TestElementTables::unknownSymbolKeepsTheFormerOne()
{
    TPSEDModul tables(ChemTest::shippedTablesFolder());
    TElement entry;
    QVERIFY(entry.SetSymbol(QStringLiteral("Na")));
    QVERIFY(!entry.SetSymbol(QStringLiteral("Xy")));
    QCOMPARE(entry.Symbol, QStringLiteral("Na"));
    QString message, caption;
    // Taking the error also clears it, which is why the second call below returns false.
    QVERIFY(entry.TakeError(message, caption));
    QCOMPARE(message, QStringLiteral("Error: Xy is no Element!"));
    QCOMPARE(caption, QStringLiteral("Non Existing Element"));
    QVERIFY(!entry.TakeError(message, caption));
}

void TestElementTables::isotopeLabels_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("massNumber");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    // Both -1 and 0 are accepted without naming an isotope, and Isotope keeps the number as given:
    // 0 is not turned into -1.
    QTest::newRow("natural") << "C" << -1 << true << "";
    QTest::newRow("zero needs no lookup") << "C" << 0 << true << "";
    QTest::newRow("carbon-13") << "C" << 13 << true << "";
    QTest::newRow("deuterium") << "H" << 2 << true << "";
    QTest::newRow("oxygen-14 is not natural") << "O" << 14 << false << "14 is no Isotop of Element O!";
    QTest::newRow("carbon-14 is not in the table") << "C" << 14 << false << "14 is no Isotop of Element C!";
    QTest::newRow("chlorine-37") << "Cl" << 37 << true << "";
}

void TestElementTables::isotopeLabels()
{
    QFETCH(QString, symbol);
    QFETCH(int, massNumber);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    TPSEDModul tables(ChemTest::shippedTablesFolder());
    TElement entry;
    QCOMPARE(entry.SetElement(massNumber, symbol, 1), valid);
    QCOMPARE(entry.Valid, valid);
    // Valid rows expect an empty message, so this line also shows that success leaves no error
    // text behind.
    QCOMPARE(entry.ErrorMessage, message);
    if (valid)
        QCOMPARE(entry.Isotope, massNumber);
    else
        QCOMPARE(entry.ErrorCaption, QStringLiteral("Non Existing Isotop Error"));
}

void TestElementTables::decimalPointAndCommaGiveTheSameMass()
{
    TPSEDModul tables(ChemTest::shippedTablesFolder());
    QCOMPARE(tables.TableFloat("12.0107"), 12.0107);
    QCOMPARE(tables.TableFloat("12,0107"), 12.0107);
    QCOMPARE(tables.TableFloat("98.93"), tables.TableFloat("98,93"));
    QCOMPARE(tables.TableFloat("100"), 100.0);
    // A second separator, letters or an empty text throw; none of them is read as 0 or cut down to
    // the part that is a number.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, tables.TableFloat("12.0.1"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, tables.TableFloat("abc"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, tables.TableFloat(""));
}

void TestElementTables::missingTableFiles_data()
{
    QTest::addColumn<bool>("withElements");
    QTest::addColumn<bool>("withIsotopes");
    QTest::addColumn<QString>("message");
    QTest::newRow("isotopes missing") << true << false << "missing 'ISOTOPE.csv' - program must terminate!";
    QTest::newRow("elements missing") << false << true << "missing 'ELEMENT.csv' - program must terminate!";
    // Isotopes are checked first, and the first missing file ends the start, so only one message
    // appears even when both are gone.
    QTest::newRow("both missing: isotopes first") << false << false << "missing 'ISOTOPE.csv' - program must terminate!";
}

void TestElementTables::missingTableFiles()
{
    QFETCH(bool, withElements);
    QFETCH(bool, withIsotopes);
    QFETCH(QString, message);
    QTemporaryDir folder;
    ChemTest::writeTables(folder.path(), withElements ? QStringList{"6;C;Carbon;1;nonmetal"} : QStringList{},
                          withIsotopes ? QStringList{"1;6;12;C;12.0;98.93;0;0"} : QStringList{});
    // Has to exist before the module is built, since the message comes from the constructor.
    ChemTest::MessageRecorder messages;
    QVERIFY_THROWS_EXCEPTION(Quorvel::OrderlyStopRequest, TPSEDModul tables(folder.path()));
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests[0].text, message);
    QCOMPARE(messages.requests[0].caption, QStringLiteral("Error"));
    // A constructor that throws must not leave a registered instance behind, or later lookups
    // would reach a module that was never finished.
    QVERIFY(!TPSEDModul::HasInstance());
}

void TestElementTables::wrongHeaderRowFailsToOpen()
{
    QTemporaryDir folder;
    ChemTest::writeTables(folder.path(), {"6;C;Carbon;1;nonmetal"}, {"1;6;12;C;12.0;98.93;0;0"});
    QFile isotopes(QDir(folder.path()).filePath("ISOTOPE.csv"));
    QVERIFY(isotopes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Both files exist and the data row fits its header, but only five of the eight columns are
    // there. The header alone has to stop the loading.
    isotopes.write("INDEX;ISOOZ;ISO;ISOSYM;ISOMASS\n1;6;12;C;12.0\n");
    isotopes.close();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TPSEDModul tables(folder.path()));
}

// A table file replaced by something far larger, or by a pipe, a device or a
// folder, is refused before it is read (a pipe without a writer would
// otherwise hold the start for ever).
void TestElementTables::tableThatIsNoFileOfItsSizeFailsToOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("replacement"); // "size:N", "pipe", "folder" or "zero"
    QTest::addColumn<QString>("refusal");
    QTest::newRow("isotopes of 1 GiB") << "ISOTOPE.csv" << "size:1073741824" << "larger than 1 MiB";
    // 1 MiB is 1024 * 1024 = 1048576 bytes, so this is the smallest size that is refused.
    QTest::newRow("elements one byte over") << "ELEMENTE.csv" << "size:1048577" << "larger than 1 MiB";
    QTest::newRow("isotopes as a pipe") << "ISOTOPE.csv" << "pipe" << "a pipe, not a file";
    QTest::newRow("elements as a folder") << "ELEMENTE.csv" << "folder" << "a folder, not a file";
    QTest::newRow("isotopes as /dev/zero") << "ISOTOPE.csv" << "zero" << "a device, not a file";
}

void TestElementTables::tableThatIsNoFileOfItsSizeFailsToOpen()
{
    QFETCH(QString, file);
    QFETCH(QString, replacement);
    QFETCH(QString, refusal);
    QTemporaryDir folder;
    ChemTest::writeTables(folder.path(), {"6;C;Carbon;1;nonmetal"}, {"1;6;12;C;12.0;98.93;0;0"});
    const QString path = QDir(folder.path()).filePath(file);
    if (replacement.startsWith(u"size:")) {
        QFile table(path);
        // mid(5) drops "size:" and leaves the number. resize() stretches the valid file to that
        // length, so the 1 GiB row needs no data written by the test.
        QVERIFY(table.resize(replacement.mid(5).toLongLong()));
    } else {
        QVERIFY(QFile::remove(path));
        if (replacement == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (replacement == u"folder")
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
    // Caught by hand because the text is compared too, which QVERIFY_THROWS_EXCEPTION does not do.
    try {
        TPSEDModul tables(folder.path());
        QFAIL("the tables were read");
    } catch (const std::runtime_error &e) {
        // The message names the path in the table folder. For the link to /dev/zero that is the
        // link itself, while the kind reported is that of its target.
        QCOMPARE(QString::fromUtf8(e.what()), path + QStringLiteral(": ") + refusal);
    }
    QVERIFY(!TPSEDModul::HasInstance());
}

// The last element claims more isotope rows than the file has left: the walk
// ends with the table instead of counting the last row again.
void TestElementTables::blockLongerThanTheTableStopsAtItsEnd()
{
    QTemporaryDir folder;
    ChemTest::writeTables(folder.path(), {"6;C;Carbon;2;nonmetal", "1;Xx;Test;2000000000;test"},
                          {"1;6;12;C;12.0;98.93;0;0", "2;6;13;C;13.0033548378;1.07;0;0", "3;1;10;Xx;10.0;50;0;0",
                           "4;1;20;Xx;20.0;50;0;0"});
    TPSEDModul tables(folder.path());
    TElement entry;
    QVERIFY(entry.SetElement(-1, QStringLiteral("Xx"), 1));
    // Two rows of equal share give (10 * 50 + 20 * 50) / 100 = 15. Counting the last row once more
    // would give 2500 / 150, about 16.7.
    QCOMPARE(entry.MassAverage(), 15.0);
    QCOMPARE(entry.MassLowest(), 10.0);
    QCOMPARE(entry.MassIUPAC(), 10.0);
    // A mass number that is not there makes the search run through the whole block, so it too must
    // stop at the end of the table and not after 2000000000 steps.
    QVERIFY(!entry.SetElement(30, QStringLiteral("Xx"), 1));
}

void TestElementTables::noIsoOfOneUsesTheFirstRowOnly()
{
    QTemporaryDir folder;
    // The second row is made to show in the results if it were used: the lowest mass would be 5.0
    // and the average (18.9984 * 100 + 5.0 * 400) / 500, about 7.8.
    ChemTest::writeTables(folder.path(), {"9;F;Fluorine;1;halogen"},
                          {"1;9;19;F;18.9984;100;0;0", "2;9;17;F;5.0;400;0;0"});
    TPSEDModul tables(folder.path());
    TElement entry;
    QVERIFY(entry.SetElement(-1, QStringLiteral("F"), 1));
    QCOMPARE(entry.MassIUPAC(), 18.9984);
    QCOMPARE(entry.MassLowest(), 18.9984);
    QCOMPARE(entry.MassAverage(), 18.9984);
    // The file has a row for mass number 17, but it lies outside the one row that NOISO grants, so
    // the label is refused.
    QVERIFY(!entry.SetElement(17, QStringLiteral("F"), 1));
}

void TestElementTables::massThatIsNoNumberFailsWhenRead()
{
    QTemporaryDir folder;
    ChemTest::writeTables(folder.path(), {"6;C;Carbon;1;nonmetal"}, {"1;6;12;C;twelve;98.93;0;0"});
    TPSEDModul tables(folder.path());
    TElement entry;
    // Choosing the element does not read the mass, so "twelve" gets through loading and selection
    // and throws only in the mass methods.
    QVERIFY(entry.SetElement(-1, QStringLiteral("C"), 1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, entry.MassIUPAC());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, entry.MassAverage());
}

// Short symbols are looked up through their own index, longer ones in the
// table itself; either way the first of two rows with one symbol is found,
// and a symbol that is not there leaves the current row alone.
void TestElementTables::symbolsOfAnyLengthAndTheFirstOfTwinRows()
{
    QTemporaryDir folder;
    // The two rows for C differ in name only, so ElementName() tells which one was found.
    ChemTest::writeTables(folder.path(),
                          {"6;C;Carbon;1;nonmetal", "120;Abcd;Long;1;test", "6;C;Second carbon;1;test",
                           "17;Cl;Chlorine;1;halogen"},
                          {"1;6;12;C;12.0;98.93;0;0"});
    TPSEDModul tables(folder.path());
    QVERIFY(tables.LocateElement(QStringLiteral("Abcd")));
    QCOMPARE(tables.ElementName(), QStringLiteral("Long"));
    QVERIFY(tables.LocateElement(QStringLiteral("C")));
    QCOMPARE(tables.ElementName(), QStringLiteral("Carbon"));
    QVERIFY(tables.LocateElement(std::string_view("Cl")));
    QCOMPARE(tables.CurrentElementSymbol(), QStringLiteral("Cl"));
    QVERIFY(!tables.LocateElement(QStringLiteral("Abc")));
    // The explicit length 3 makes the zero byte part of the symbol. It must not be taken for the
    // end of the text, which would find Cl.
    QVERIFY(!tables.LocateElement(std::string_view("Cl\0", 3)));
    QVERIFY(!tables.LocateElement(QStringLiteral("Abcde")));
    // Three failed lookups later the current row is still the one for Cl, the last symbol that was
    // found.
    QCOMPARE(tables.ElementName(), QStringLiteral("Chlorine"));
}

// Runs without a graphical application, so the test needs no display.
QTEST_GUILESS_MAIN(TestElementTables)
#include "tst_elementtables.moc"
