// The record of a page from the codes found on it: which form it is, what
// its codes carry, and every code that disagrees, is missing or unreadable.
#include "trecordassembler.h"

#include <QTest>

using namespace Quorvel::Intake;

namespace {

// Describes a page as a list of short texts, turns them into scanner codes and checks the record
// that TRecordAssembler builds from them. The table starts from a complete MS or CHN form and
// exchanges or removes single codes, so each row shows what one disturbance does to kind, fields
// and problems. The PDF's subject is a second input beside the codes and may be empty. Problems
// are compared by number, order and opening words. The pages here are the ones the test makes
// known to the assembler; other addresses count as foreign.
const QString MSPage = QStringLiteral("https://ms.chem.example.org/");
const QString CHNPage = QStringLiteral("https://chn.chem.example.org/");
// "#01*Xoey#02*Zuemss#03*ABC#04*1AB-17#05*Xo. Zuemss, ABC, 1AB-17#06*ABC_0820_1AB-17_#10*C6H12O6" + CR LF
const QString Payload = QStringLiteral(
    "PDF417IzAxKlhvZXkjMDIqWnVlbXNzIzAzKkFCQyMwNCoxQUItMTcjMDUqWG8uIFp1ZW1zcywgQUJDLCAxQUItMTcjMDYqQUJDXzA4MjBfMUFCLTE3"
    "XyMxMCpDNkgxMk82DQo=");

// "Code128:text", "PDF417:text", "QRCode:text"; a leading "!" marks a code
// found but not decoded.
TReadCodes codesOf(const QStringList &specs)
{
    TReadCodes codes;
    // Takes a copy of each text because the leading mark is cut off below. It has to go before the
    // split, or the format would read "!PDF417".
    for (QString spec : specs) {
        TReadCode code;
        if (spec.startsWith(u'!')) {
            code.Readable = false;
            code.Error = QStringLiteral("ChecksumError");
            spec.remove(0, 1);
        }
        code.Format = spec.section(u':', 0, 0);
        code.Text = spec.section(u':', 1);
        codes << code;
    }
    return codes;
}

// Seven codes: group, sample, formula, the file stem twice, the PDF417 record and the department's
// page. The doubled stem is intended, as rows below remove or change just one of the two.
QStringList msCodes()
{
    return {QStringLiteral("Code128:ABC"), QStringLiteral("Code128:1AB-17"), QStringLiteral("Code128:C6H12O6"),
            QStringLiteral("Code128:ABC_0820_1AB-17"), QStringLiteral("Code128:ABC_0820_1AB-17"),
            QStringLiteral("PDF417:") + Payload, QStringLiteral("QRCode:") + MSPage};
}

// Unlike the MS list, this one has neither a group code nor a PDF417 code.
QStringList chnCodes()
{
    return {QStringLiteral("Code128:1AB-C17"), QStringLiteral("Code128:C6H12O6"),
            QStringLiteral("Code128:ABC_0105_1AB-C17"), QStringLiteral("Code128:ABC_0105_1AB-C17"),
            QStringLiteral("QRCode:") + CHNPage};
}

// Changes the first match only, so one of two equal stem codes stays as it was. The text in from
// must occur in the list: indexOf would otherwise give -1, which is no valid index.
QStringList replaced(QStringList codes, const QString &from, const QString &to)
{
    codes[codes.indexOf(from)] = to;
    return codes;
}

// Removes one occurrence, which leaves the second stem code in place. A code that is not in the
// list changes nothing.
QStringList without(QStringList codes, const QString &code)
{
    codes.removeOne(code);
    return codes;
}

} // namespace

class TestRecordAssembler : public QObject
{
    Q_OBJECT

private slots:
    void assemblesRecords_data();
    void assemblesRecords();
    void pageWithoutCodesGivesNoRecord();
};

void TestRecordAssembler::assemblesRecords_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("sampleName");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("problems"); // the start of each, in order

    const QStringList ms = msCodes();
    const QStringList chn = chnCodes();
    QTest::newRow("MS form, all codes agree") << ms << QString() << "ms" << "Xoey" << "1AB-17" << "C6H12O6" << QStringList();
    QTest::newRow("MS kind from the subject over an unknown page")
        << replaced(ms, QStringLiteral("QRCode:") + MSPage, QStringLiteral("QRCode:https://elsewhere/"))
        << "Quorvel MS Form" << "ms" << "Xoey" << "1AB-17" << "C6H12O6" << QStringList();
    // The PDF417 record wins over the single code: the sample stays 1AB-17. The one wrong code
    // causes two problems, being both a stray 1AB-18 and a missing 1AB-17.
    QTest::newRow("MS sample code disagrees")
        << replaced(ms, QStringLiteral("Code128:1AB-17"), QStringLiteral("Code128:1AB-18")) << QString() << "ms"
        << "Xoey" << "1AB-17" << "C6H12O6"
        << QStringList{"Code 128 \"1AB-18\" agrees with no field", "no Code 128 code with the sample name \"1AB-17\""};
    QTest::newRow("MS one file-name code unread") << without(ms, QStringLiteral("Code128:ABC_0820_1AB-17")) << QString()
                                                  << "ms" << "Xoey" << "1AB-17" << "C6H12O6"
                                                  << QStringList{"no Code 128 code with the form file stem"};
    // The exclamation mark at index 20 breaks the Base64. Sample and formula still come from the
    // Code 128 codes, but the first name stays empty since only the PDF417 record holds it.
    QTest::newRow("MS PDF417 damaged: nothing guessed")
        << replaced(ms, QStringLiteral("PDF417:") + Payload, QStringLiteral("PDF417:") + QString(Payload).replace(20, 1, u'!'))
        << QString() << "ms" << QString() << "1AB-17" << "C6H12O6"
        << QStringList{"PDF417 code: the PDF417 text after \"PDF417\" is no Base64"};
    // A code that was located but not decoded is reported with its scanner error, apart from the
    // next row, where no such code was found at all.
    QTest::newRow("MS PDF417 found, not decoded")
        << replaced(ms, QStringLiteral("PDF417:") + Payload, QStringLiteral("!PDF417:")) << QString() << "ms" << QString()
        << "1AB-17" << "C6H12O6" << QStringList{"a PDF417 code was found but cannot be read (ChecksumError)"};
    QTest::newRow("MS PDF417 missing") << without(ms, QStringLiteral("PDF417:") + Payload) << QString() << "ms"
                                       << QString() << "1AB-17" << "C6H12O6"
                                       << QStringList{"no PDF417 code was read on this MS form"};
    // The group code hints at an MS form and is mentioned in the problem, yet the hint is not
    // enough to set the kind.
    QTest::newRow("MS without PDF417 nor known page")
        << without(replaced(ms, QStringLiteral("QRCode:") + MSPage, QStringLiteral("QRCode:https://elsewhere/")),
                   QStringLiteral("PDF417:") + Payload)
        << QString() << "unknown" << QString() << "1AB-17" << "C6H12O6"
        << QStringList{"no PDF417 code was read, though the group code marks an MS form"};
    QTest::newRow("MS two QR codes") << ms + QStringList{QStringLiteral("QRCode:https://elsewhere/")} << QString()
                                     << "ms" << "Xoey" << "1AB-17" << "C6H12O6" << QStringList{"the QR codes differ"};
    QTest::newRow("CHN form, all codes agree") << chn << "Quorvel CHN Form" << "chn" << QString() << "1AB-C17"
                                               << "C6H12O6" << QStringList();
    // With stems of 5 and 6 January neither is preferred. Sample and formula then remain empty,
    // although their own codes are on the page.
    QTest::newRow("CHN file-name codes differ")
        << replaced(chn, QStringLiteral("Code128:ABC_0105_1AB-C17"), QStringLiteral("Code128:ABC_0106_1AB-C17"))
        << QString() << "chn" << QString() << QString() << QString() << QStringList{"the file-name codes differ"};
    QTest::newRow("CHN formula unread") << without(chn, QStringLiteral("Code128:C6H12O6")) << QString() << "chn"
                                        << QString() << "1AB-C17" << QString() << QStringList{"no formula code was read"};
    // The subject outranks the QR code in choosing the kind, and the foreign page is reported as a
    // problem.
    QTest::newRow("CHN subject, MS page")
        << replaced(chn, QStringLiteral("QRCode:") + CHNPage, QStringLiteral("QRCode:") + MSPage) << "Quorvel CHN Form"
        << "chn" << QString() << "1AB-C17" << "C6H12O6"
        << QStringList{"the QR code names the MS department's page on a CHN form"};
    // A formula code has no place on an XPS form, so it is reported and the formula stays empty.
    QTest::newRow("XPS with a stray code")
        << QStringList{"Code128:1AB-Film(3)", "Code128:ABC_0305_1AB-Film(3)", "Code128:ABC_0305_1AB-Film(3)",
                       "Code128:C6H12O6"}
        << "Quorvel XPS Form" << "xps" << QString() << "1AB-Film(3)" << QString()
        << QStringList{"Code 128 \"C6H12O6\" belongs to no field of the form"};
    // A single sample code under a form's subject passes as a label, so none of the form's other
    // codes is reported missing.
    QTest::newRow("vial label alone") << QStringList{"Code128:1AB-17"} << "Quorvel MS Form" << "ms" << QString()
                                      << "1AB-17" << QString() << QStringList();
    // The sample is cut out of the stem, ABC_0820_1AB-17 giving 1AB-17. Without a sample code the
    // page is judged as an incomplete form.
    QTest::newRow("a file-name code alone is no label")
        << QStringList{"Code128:ABC_0820_1AB-17"} << QString() << "unknown" << QString() << "1AB-17" << QString()
        << QStringList{"only one of the two file-name codes was read", "no sample-name code"};
    // The same sample code as on the vial label, but with no subject and a foreign page nothing
    // says what it means, so it is not taken as the sample.
    QTest::newRow("unknown kind, no file-name code")
        << QStringList{"Code128:1AB-17", "QRCode:https://elsewhere/"} << QString() << "unknown" << QString() << QString()
        << QString() << QStringList{"no file-name code was read", "Code 128 \"1AB-17\" cannot be assigned"};
}

void TestRecordAssembler::assemblesRecords()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, subject);
    QFETCH(QString, kind);
    QFETCH(QString, firstName);
    QFETCH(QString, sampleName);
    QFETCH(QString, formula);
    QFETCH(QStringList, problems);

    // No page is set for XPS; the XPS row gets its kind from the subject.
    TDepartmentPages pages;
    pages.Set(TIntakeKind::MS, MSPage);
    pages.Set(TIntakeKind::CHN, CHNPage);
    const std::optional<TIntakeRecord> record = TRecordAssembler(pages).Assemble(codesOf(codes), subject);
    QVERIFY(record);
    QCOMPARE(IntakeKindName(record->Kind), kind);
    QCOMPARE(record->FirstName, firstName);
    QCOMPARE(record->SampleName, sampleName);
    QCOMPARE(record->Formula, formula);
    // The record keeps every code, including strays and those that could not be decoded.
    QCOMPARE(record->Codes.size(), codes.size());
    // The number is checked first because the loop indexes Problems by the rows' positions. On
    // failure all problems are printed.
    QVERIFY2(record->Problems.size() == problems.size(), qPrintable(record->Problems.join(u'|')));
    for (qsizetype i = 0; i < problems.size(); ++i)
        QVERIFY2(record->Problems[i].startsWith(problems[i]), qPrintable(record->Problems[i]));
}

// A subject alone makes no record, even when it names a form.
void TestRecordAssembler::pageWithoutCodesGivesNoRecord()
{
    QVERIFY(!TRecordAssembler(TDepartmentPages()).Assemble(TReadCodes(), QStringLiteral("Quorvel MS Form")));
}

QTEST_GUILESS_MAIN(TestRecordAssembler)
#include "tst_recordassembler.moc"
