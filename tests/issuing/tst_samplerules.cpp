// The sample name and class list rules every tab applies.
#include "tsamplerules.h"

#include <QtTest>

using Quorvel::Issuing::TSampleRules;

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row, so a new rule example needs only a new row. The rules are called as static functions, so
// the class keeps no state between rows.
class TestSampleRules : public QObject
{
    Q_OBJECT

private slots:
    void sampleNameCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters, digits, hyphen, brackets") << "1AB-(7)a" << true;
        QTest::newRow("umlaut") << "1AB-ä" << false;
        QTest::newRow("space") << "1AB 1" << false;
        QTest::newRow("slash") << "1AB/1" << false;
        QTest::newRow("dot") << "1AB.1" << false;
        QTest::newRow("accented capital") << "1AB-É" << false;
        QTest::newRow("tab") << "1AB\t1" << false;
        // Empty text passes the character rule because it holds no forbidden character. The name
        // ID rule below turns it away.
        QTest::newRow("empty") << "" << true;
    }
    void sampleNameCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(TSampleRules::IsSampleNameText(text), accepted);
    }

    void nameIDPrefix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("passes");
        QTest::newRow("1AB-1") << "1AB-1" << true;
        QTest::newRow("no hyphen") << "1AB1" << false;
        QTest::newRow("other case") << "1ab-1" << false;
        // The hyphen alone is not enough: at least one character has to follow "1AB-".
        QTest::newRow("prefix only") << "1AB-" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other NameID") << "2CD-17" << false;
    }
    void nameIDPrefix()
    {
        QFETCH(QString, name);
        QFETCH(bool, passes);
        QCOMPARE(TSampleRules::HasNameIDPrefix(name, QStringLiteral("1AB")), passes);
    }

    void selection_data()
    {
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("overLimit");
        QTest::newRow("none") << QList<bool>{false, false, false, false, false} << "" << 0 << false;
        QTest::newRow("list order") << QList<bool>{false, true, false, true, false} << "b\nd" << 2 << false;
        QTest::newRow("four") << QList<bool>{true, true, true, true, false} << "a\nb\nc\nd" << 4 << false;
        // Going over the limit does not cut the list to the first four: the text is emptied and
        // the count drops to 0, while exactly four, one row up, still pass.
        QTest::newRow("fifth empties all") << QList<bool>{true, true, true, true, true} << "" << 0 << true;
    }
    void selection()
    {
        QFETCH(QList<bool>, checked);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, overLimit);
        // Flags and names are matched by position, so flags 2 and 4 give "b\nd".
        const auto s = TSampleRules::Select({"a", "b", "c", "d", "e"}, checked, TSampleRules::ClassLimit);
        QCOMPARE(s.Text, text);
        QCOMPARE(s.Count, count);
        QCOMPARE(s.OverLimit, overLimit);
    }
};

QTEST_APPLESS_MAIN(TestSampleRules)
#include "tst_samplerules.moc"
