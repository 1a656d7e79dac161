// The MS form's PDF417 record read back: every record the issuing side
// writes comes back field by field, and damaged or foreign texts are refused
// with a reason instead of being read into fields.
#include "submissionpayload.h"
#include "tformstem.h"
#include "tpdf417record.h"

#include <QTest>

using namespace Quorvel::Intake;
namespace Issuing = Quorvel::Issuing;

// Qt Test runs each private slot once, or once per row where a slot of the same name ending in
// _data fills a table. The reader is entered at two depths: FromPayload takes the whole scanned
// text, prefix and Base64 included, and explains a refusal in its error argument, while
// FromRecordText takes the decoded record. A record that parses can still disagree with itself,
// which Contradictions reports without refusing it. Expected values come partly from the issuing
// code in a round trip and partly from fixed texts, so a mistake made alike on both sides still
// shows. TFormStem, the group, date and sample part of a file name, is tested separately at the
// end.
class TestPDF417Record : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheFormWrites_data();
    void readsWhatTheFormWrites();
    void readsTheFixedExample();
    void decodesTheWindowsCodePage();
    void refusesDamagedTexts_data();
    void refusesDamagedTexts();
    void findsContradictions_data();
    void findsContradictions();
    void splitsFormStems_data();
    void splitsFormStems();
};

void TestPDF417Record::readsWhatTheFormWrites_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("unknownFormula");
    QTest::addColumn<QString>("expectedFirst");
    QTest::addColumn<QString>("expectedSurname");
    QTest::addColumn<QString>("expectedAbbreviation");

    // The abbreviation takes the first two letters of the name as respelled: "Xöy" becomes "Xoey"
    // and then "Xo.", not "Xö.".
    QTest::newRow("umlauts spelled out") << "Xöy" << "Zümß" << "1AB-17" << "C6H12O6" << false << "Xoey" << "Zuemss"
                                         << "Xo. Zuemss, ABC, 1AB-17";
    // Only lower-case umlauts are spelled out, so "Öztürk" keeps its first letter and becomes
    // "Öztuerk".
    QTest::newRow("capital umlauts kept") << "Ärne" << "Öztürk" << "AO-(12)" << "C H4" << false << "Ärne" << "Öztuerk"
                                          << "Är. Öztuerk, ABC, AO-(12)";
    QTest::newRow("unknown formula") << "Xöy" << "Zümß" << "1AB-17" << "350" << true << "Xoey" << "Zuemss"
                                     << "Xo. Zuemss, ABC, 1AB-17";
    QTest::newRow("one-letter first name") << "X" << "Ng" << "XN-001" << "H2O" << false << "X" << "Ng"
                                           << "X. Ng, ABC, XN-001";
    // A lone # or * must not end a value. "Jo#1" and "O*Neil #2" survive because only the complete
    // next tag, such as #02*, separates fields.
    QTest::newRow("# and * inside values") << "Jo#1" << "O*Neil #2" << "JO-77" << "CuSO4*5H2O" << false << "Jo#1"
                                           << "O*Neil #2" << "Jo. O*Neil #2, ABC, JO-77";
    // The euro sign exists in Windows-1252 but not in Latin-1, so this row fails if either side
    // uses the wrong code page. The ë is no umlaut to spell out and stays.
    QTest::newRow("euro sign and accents") << "Zoë" << "Müller €" << "ZM-55" << "C2H6O" << false << "Zoë"
                                           << "Mueller €" << "Zo. Mueller €, ABC, ZM-55";
}

void TestPDF417Record::readsWhatTheFormWrites()
{
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QFETCH(QString, sample);
    QFETCH(QString, formula);
    QFETCH(bool, unknownFormula);
    QFETCH(QString, expectedFirst);
    QFETCH(QString, expectedSurname);
    QFETCH(QString, expectedAbbreviation);

    Issuing::TMSRecord issued;
    issued.FirstName = firstName;
    issued.Surname = surname;
    issued.Group = QStringLiteral("ABC");
    issued.SampleName = sample;
    issued.Date = QDate(2026, 8, 20);
    issued.Formula = formula;
    issued.UnknownFormula = unknownFormula;
    const QString payload = Issuing::BuildPDF417Payload(Issuing::BuildMSRecordText(issued));

    QString error;
    const std::optional<TPDF417Record> read = TPDF417Record::FromPayload(payload, &error);
    // Leaves the test on a refusal, before the empty optional is dereferenced below.
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->FirstName, expectedFirst);
    QCOMPARE(read->Surname, expectedSurname);
    QCOMPARE(read->Group, QStringLiteral("ABC"));
    QCOMPARE(read->SampleName, sample);
    QCOMPARE(read->Abbreviation, expectedAbbreviation);
    // The date enters the stem as month and day only, 20 August giving 0820, and FileStem comes
    // without the closing underscore that StemField carries.
    QCOMPARE(read->FileStem(), QStringLiteral("ABC_0820_") + sample);
    QCOMPARE(read->HasFormula, !unknownFormula);
    // The expected formula is taken from the issuing helper, so a row like "C H4" compares with
    // its bar code text, not with the raw input.
    QCOMPARE(read->Formula, unknownFormula ? QString() : Issuing::FormulaBarcodeText(formula));
    QCOMPARE(read->Contradictions(), QStringList());
}

// Pinned independently of the issuing code: the record of the form example.
void TestPDF417Record::readsTheFixedExample()
{
    const std::optional<TPDF417Record> read = TPDF417Record::FromPayload(QStringLiteral(
        "PDF417IzAxKlhvZXkjMDIqWnVlbXNzIzAzKkFCQyMwNCoxQUItMTcjMDUqWG8uIFp1ZW1zcywgQUJDLCAxQUItMTcjMDYqQUJDXzA4MjBfMUFCLT"
        "E3XyMxMCpDNkgxMk82DQo="));
    QVERIFY(read);
    QCOMPARE(read->FirstName, QStringLiteral("Xoey"));
    QCOMPARE(read->Surname, QStringLiteral("Zuemss"));
    QCOMPARE(read->Abbreviation, QStringLiteral("Xo. Zuemss, ABC, 1AB-17"));
    QCOMPARE(read->StemField, QStringLiteral("ABC_0820_1AB-17_"));
    QCOMPARE(read->Formula, QStringLiteral("C6H12O6"));
}

// Bytes above 0x7F are Windows-1252: 0xC4 is "Ä", 0xFC is "ü".
void TestPDF417Record::decodesTheWindowsCodePage()
{
    const std::optional<TPDF417Record> read = TPDF417Record::FromPayload(QStringLiteral(
        "PDF417IzAxKsRubmUjMDIqTfxsbGVyLUz8ZGVuc2NoZWlkdCMwMypBQkMjMDQqMUFCLTE3IzA1KsRuLiBN/GxsZXItTPxkZW5zY2hlaWR0LCBB"
        "QkMsIDFBQi0xNyMwNipBQkNfMDgyMF8xQUItMTdfDQo="));
    QVERIFY(read);
    QCOMPARE(read->FirstName, QStringLiteral("Änne"));
    // The reader returns the ü as it stands. Spelling it out is the issuing side's work and must
    // not be repeated on reading.
    QCOMPARE(read->Surname, QStringLiteral("Müller-Lüdenscheidt"));
    QVERIFY(!read->HasFormula);
    QCOMPARE(read->Contradictions(), QStringList());
}

namespace {

// Wraps any bytes as a payload without the issuing code, so that records the form would not write
// can be tested. Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
QString payloadOf(const QByteArray &recordBytes)
{
    return QStringLiteral("PDF417") + QString::fromLatin1(recordBytes.toBase64());
}

// Lacks the closing CR LF on purpose: each row appends the ending it needs. Tags jump from #06 to
// #10, and #05 and #06 repeat what #01 to #04 say.
const QByteArray Good = "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_0820_1AB-17_#10*C6H12O6";

} // namespace

// Each row breaks one rule, and the reason is only a part of the error text, so the wording around
// it may change.
void TestPDF417Record::refusesDamagedTexts_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("reason");

    const QString good = payloadOf(Good + "\r\n");
    QTest::newRow("empty") << QString() << "does not start with \"PDF417\"";
    QTest::newRow("no prefix") << good.mid(6) << "does not start with \"PDF417\"";
    QTest::newRow("lower-case prefix") << QStringLiteral("pdf417") + good.mid(6) << "does not start with \"PDF417\"";
    // Nothing after the prefix counts as bad Base64, although an empty text would decode to an
    // empty record.
    QTest::newRow("prefix only") << QStringLiteral("PDF417") << "is no Base64";
    // One character is exchanged and the length kept, so only the alphabet is wrong. Qt's lenient
    // Base64 decoding would skip such a character and go on.
    QTest::newRow("character outside Base64") << good.left(20) + u'!' + good.mid(21) << "is no Base64";
    // The record has 93 bytes, 95 with CR LF, which gives 128 Base64 characters ending in one "=".
    // Cutting it leaves 127, no multiple of four.
    QTest::newRow("padding cut") << good.chopped(1) << "is no Base64";
    QTest::newRow("line break left in") << good.left(40) + QStringLiteral("\r\n") + good.mid(40) << "is no Base64";
    // 93 bytes divide by three, so the Base64 is valid without padding and only the missing line
    // end can be the cause.
    QTest::newRow("no CR LF") << payloadOf(Good) << "does not end with CR LF";
    QTest::newRow("LF only") << payloadOf(Good + "\n") << "does not end with CR LF";
    QTest::newRow("text before #01") << payloadOf("x" + Good + "\r\n") << "does not start with #01*";
    // All six tags are present; their order alone leads to the refusal.
    QTest::newRow("fields swapped") << payloadOf("#02*Zuemss#01*Xoey#03*ABC#04*S#05*x#06*y_\r\n")
                                    << "does not start with #01*";
    QTest::newRow("#03 missing") << payloadOf("#01*Xoey#02*Zuemss#04*1AB-17#05*x#06*ABC_0820_1AB-17_\r\n")
                                 << "lacks the field #03*";
    QTest::newRow("#06 missing") << payloadOf("#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*x\r\n")
                                 << "lacks the field #06*";
    // The filler is itself valid Base64, so only the length is at fault. The row uses the constant
    // but the reason spells out 4096, so both must change together.
    QTest::newRow("too long") << QStringLiteral("PDF417") + QString(TPDF417Record::MaxPayloadLength, u'A')
                              << "longer than 4096 characters";
}

void TestPDF417Record::refusesDamagedTexts()
{
    QFETCH(QString, payload);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!TPDF417Record::FromPayload(payload, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestPDF417Record::findsContradictions_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("citation of another sample")
        << "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-18#06*ABC_0820_1AB-17_" << QStringList{"#05"};
    QTest::newRow("stem of another group")
        << "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABD_0820_1AB-17_" << QStringList{"#06"};
    QTest::newRow("stem without closing _")
        << "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_0820_1AB-17" << QStringList{"#06"};
    // Month 13 does not exist, so the four digits are checked as a date and not merely counted.
    QTest::newRow("no such day") << "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_1320_1AB-17_"
                                 << QStringList{"#06"};
    // The unknown tag is not split off. It stays in the value of #06, which then no longer matches
    // the expected stem.
    QTest::newRow("an unknown field after #06")
        << "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_0820_1AB-17_#07*x" << QStringList{"#06"};
    // The first #02* ends the first name, giving "Xo" and the surname "ey#02*Zuemss", which the
    // citation "Xo. Zuemss" contradicts. Splitting at the last #02* would hide the damage, as "Xo.
    // Zuemss" would then fit.
    QTest::newRow("a value holding the next tag")
        << "#01*Xo#02*ey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_0820_1AB-17_"
        << QStringList{"#05"};
}

void TestPDF417Record::findsContradictions()
{
    QFETCH(QString, record);
    QFETCH(QStringList, fields);
    // Enters below the Base64 and CR LF checks, which is why the rows carry neither prefix nor
    // line end.
    const std::optional<TPDF417Record> read = TPDF417Record::FromRecordText(record);
    QVERIFY(read);
    const QStringList problems = read->Contradictions();
    // The counts must match before the loop indexes problems by the positions in fields.
    QCOMPARE(problems.size(), fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        QVERIFY2(problems[i].startsWith(QStringLiteral("PDF417 field ") + fields[i]), qPrintable(problems[i]));
}

void TestPDF417Record::splitsFormStems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("sample");

    QTest::newRow("plain") << "ABC_0820_1AB-17" << "ABC" << "1AB-17";
    // The stem holds no year, so 29 February has to be accepted whatever the current year is.
    QTest::newRow("29 February") << "PRA_0229_XY-(1)" << "PRA" << "XY-(1)";
    QTest::newRow("no day") << "ABC_0800_1AB-17" << QString() << QString();
    // 820 could be read as 20 August, but the date must have exactly four digits.
    QTest::newRow("three digits") << "ABC_820_1AB-17" << QString() << QString();
    QTest::newRow("no sample") << "ABC_0820_" << QString() << QString();
    QTest::newRow("no group") << "_0820_1AB-17" << QString() << QString();
    QTest::newRow("a formula") << "C6H12O6" << QString() << QString();
}

void TestPDF417Record::splitsFormStems()
{
    QFETCH(QString, text);
    QFETCH(QString, group);
    QFETCH(QString, sample);
    const std::optional<TFormStem> stem = TFormStem::Parse(text);
    // An empty group in the table doubles as the mark for "no stem expected".
    QCOMPARE(bool(stem), !group.isEmpty());
    if (stem) {
        QCOMPARE(stem->Group, group);
        QCOMPARE(stem->SampleName, sample);
    }
}

QTEST_GUILESS_MAIN(TestPDF417Record)
#include "tst_pdf417record.moc"
