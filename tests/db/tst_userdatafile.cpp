// The external user's file "UserData.ini": digest, reading rules and the
// files the institute issues.
#include "tquorveldm.h"
#include "tuserdatafile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Quorvel::Db::TQuorvelDM;
using Quorvel::Db::TUser;
using Quorvel::Db::TUserDataFile;

namespace {

// MD5 of bytes that are already ASCII, independent of the code under test.
QByteArray md5Hex(const QByteArray &ascii)
{
    // Upper case matters here: the digest is compared as text, and the "code in lower case" row
    // expects a file with lower-case digits to be rejected.
    return QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper();
}

const QByteArray StandardLines = "Name=Keller\r\nFirstName=Mara\r\nNameID=MKE\r\neMail=m.keller@uni.example\r\n"
                                 "Phone=0711 4711\r\nGroup=EXT\r\nGroupLong=Institute of Catalysis\r\n";

} // namespace

// Qt Test runs each test once per row of the function with the same name plus "_data". The rows
// share dir_, and each write replaces the file of the row before.
class TestUserDataFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // Returns the folder, not the file, because ReadExternalUser takes a folder and finds
    // "UserData.ini" in it. The file is closed when f goes out of scope, so its bytes are on disk
    // before the caller reads them.
    QString write(const QByteArray &bytes)
    {
        QFile f(dir_.filePath(QStringLiteral("UserData.ini")));
        // A failed write is a broken test environment, not a failed check, so the whole run stops.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the user file");
        return dir_.path() + u'/';
    }

private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QString() << QByteArray("D41D8CD98F00B204E9800998ECF8427E");
        QTest::newRow("RFC 1321 abc") << QStringLiteral("abc") << QByteArray("900150983CD24FB0D6963F7D28E17F72");
        QTest::newRow("non-ASCII as ?") << QStringLiteral("M\u00fcller") << md5Hex("M?ller");
        // Windows-1252 has a place for the euro sign, yet it still becomes "?", so the replacement
        // applies to everything outside ASCII.
        QTest::newRow("euro sign as ?") << QStringLiteral("\u20ac5") << md5Hex("?5");
        QTest::newRow("one ? for a character beyond 16 bits") << QStringLiteral("a\U0001F600b") << md5Hex("a?b");
    }
    void digest()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(TQuorvelDM::UserDataDigest(text), QString::fromLatin1(expected));
    }

    void readExternalUser_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("email");

        // The digest covers the seven data lines and not the code line itself. Rows that reuse
        // this line with changed data test whether the change alters the digest.
        const QByteArray code = "Code=" + md5Hex(StandardLines) + "\r\n";
        QTest::newRow("issued file") << (StandardLines + code) << true << "Keller" << "m.keller@uni.example";
        QTest::newRow("code line first") << (code + StandardLines) << true << "Keller" << "m.keller@uni.example";
        // The digest is still the one over CRLF line ends, so the reader must hash the lines with
        // CRLF whatever the file uses. trimmed() takes the break off the code line, which is the
        // last one here.
        QTest::newRow("LF line ends, no break at the end")
            << (QByteArray(StandardLines).replace("\r\n", "\n") + code.trimmed()) << true << "Keller"
            << "m.keller@uni.example";

        // The same seven lines in another order. The next two rows show that the digest follows
        // the order in the file: one over this order is accepted, the one over the issued order is
        // not.
        const QByteArray reordered = "eMail=m.keller@uni.example\r\nName=Keller\r\nFirstName=Mara\r\nNameID=MKE\r\n"
                                     "GroupLong=Institute of Catalysis\r\nGroup=EXT\r\nPhone=0711 4711\r\n";
        QTest::newRow("other order, digest over that order")
            << (reordered + "Code=" + md5Hex(reordered) + "\r\n") << true << "Keller" << "m.keller@uni.example";
        QTest::newRow("other order, digest of the issued order") << (reordered + code) << false << "Keller"
                                                                  << "m.keller@uni.example";

        // The address is still read from "email=", so names are matched without regard to case,
        // but the digest covers the name as spelled and no longer fits.
        QTest::newRow("name in other letter case")
            << (QByteArray(StandardLines).replace("eMail=", "email=") + code) << false << "Keller"
            << "m.keller@uni.example";

        // Here the digest covers every data line, the GroupLong line with "Code" in it as well,
        // and the reader is expected to refuse it. A file from Compose with such a group does read
        // back, see composedFileReadsBack_data.
        const QByteArray codeGroup = QByteArray(StandardLines).replace("Institute of Catalysis", "Code Lab");
        QTest::newRow("GroupLong containing Code")
            << (codeGroup + "Code=" + md5Hex(codeGroup) + "\r\n") << false << "Keller" << "m.keller@uni.example";

        QTest::newRow("no code line") << StandardLines << false << "Keller" << "m.keller@uni.example";
        // Lowering the whole line also lowers its name, so "Code=" is put back and only the
        // hexadecimal digits differ from the issued file.
        QTest::newRow("code in lower case") << (StandardLines + code.toLower().replace("code=", "Code=")) << false
                                            << "Keller" << "m.keller@uni.example";
        // One changed letter in NameID is enough to break the digest, while surname and address
        // are still returned as read.
        QTest::newRow("value changed after issue")
            << (QByteArray(StandardLines).replace("MKE", "MKF") + code) << false << "Keller" << "m.keller@uni.example";

        // Windows-1252 bytes; both umlauts hash as "?", so either file carries
        // the digest of the other.
        const QByteArray umlaut = QByteArray(StandardLines).replace("Keller", "M\xfcller");
        const QByteArray other = QByteArray(StandardLines).replace("Keller", "M\xe4ller");
        // Each umlaut is one byte in Windows-1252 and gives one "?", so the hashed name is
        // "M?ller".
        const QByteArray umlautCode = "Code=" + md5Hex(QByteArray(StandardLines).replace("Keller", "M?ller")) + "\r\n";
        QTest::newRow("non-ASCII hashed as ?") << (umlaut + umlautCode) << true << QStringLiteral("M\u00fcller")
                                               << "m.keller@uni.example";
        QTest::newRow("other non-ASCII, same digest") << (other + umlautCode) << true << QStringLiteral("M\u00e4ller")
                                                      << "m.keller@uni.example";
        // The two bytes C3 BC are one character in UTF-8 and must give one "?". The byte-order
        // mark must stay out of the hashed text, otherwise the same code line would not fit.
        QTest::newRow("UTF-8 with byte-order mark")
            << ("\xEF\xBB\xBF" + QByteArray(StandardLines).replace("Keller", "M\xc3\xbcller") + umlautCode) << true
            << QStringLiteral("M\u00fcller") << "m.keller@uni.example";
        // Bytes 84 and 93 are quotation marks in Windows-1252 but control characters in Latin-1,
        // so this row fails if the file is decoded as Latin-1.
        QTest::newRow("Windows-1252 quotation marks")
            << (QByteArray(StandardLines).replace("Keller", "\x84Keller\x93") + "Code="
                + md5Hex(QByteArray(StandardLines).replace("Keller", "?Keller?")) + "\r\n")
            << true << QStringLiteral("\u201eKeller\u201c") << "m.keller@uni.example";
    }
    void readExternalUser()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, valid);
        QFETCH(QString, surname);
        QFETCH(QString, email);
        TUser user;
        // Set beforehand so that the check below has a known start: an external user has ID 0
        // after reading, whether or not the digest fits.
        user.ID = 0;
        QCOMPARE(TQuorvelDM::ReadExternalUser(write(file), user), valid);
        // The values are taken before the digest is checked.
        QCOMPARE(user.Surname, surname);
        QCOMPARE(user.EMail, email);
        // NameID has no column of its own because one row changes it to "MKF"; it only has to be
        // filled.
        QCOMPARE(user.NameID.isEmpty(), false);
        QCOMPARE(user.ID, 0);
        QVERIFY(user.LastMS.isEmpty() && user.NMRDate.isEmpty() && user.ExitDate.isEmpty());
    }

    void missingFileLeavesTheRecord()
    {
        // A folder of its own is needed, since dir_ may still hold the file of an earlier row.
        QTemporaryDir empty;
        TUser user;
        user.Surname = QStringLiteral("unchanged");
        QVERIFY(!TQuorvelDM::ReadExternalUser(empty.path(), user));
        QCOMPARE(user.Surname, QStringLiteral("unchanged"));
    }

    void composedFileReadsBack_data()
    {
        QTest::addColumn<QString>("groupLong");
        QTest::addColumn<QString>("surname");
        QTest::newRow("plain") << QStringLiteral("Institute of Catalysis") << QStringLiteral("Keller");
        QTest::newRow("GroupLong containing Code") << QStringLiteral("Code and Data Lab") << QStringLiteral("Keller");
        // The first letter of this surname does not exist in Windows-1252, so the row passes only
        // if Compose writes an encoding that can hold it and the reader recognises it.
        QTest::newRow("non-ASCII surname") << QStringLiteral("Institut f\u00fcr Katalyse") << QStringLiteral("\u0141ukasz");
        // The line becomes "GroupLong=A=B Group": only the first equals sign may separate name and
        // value.
        QTest::newRow("equals sign in a value") << QStringLiteral("A=B Group") << QStringLiteral("Keller");
    }
    void composedFileReadsBack()
    {
        QFETCH(QString, groupLong);
        QFETCH(QString, surname);
        TUser issued;
        issued.Surname = surname;
        issued.FirstName = QStringLiteral("Mara");
        issued.NameID = QStringLiteral("MKE");
        issued.EMail = QStringLiteral("m.keller@uni.example");
        issued.Phone = QStringLiteral("0711 4711");
        issued.Group = QStringLiteral("EXT");
        issued.GroupLong = groupLong;
        // Both records start from the same defaults, so the fields not set above must come back
        // from reading unchanged for the comparison to hold.
        TUser read;
        QVERIFY(TQuorvelDM::ReadExternalUser(write(TUserDataFile::Compose(issued)), read));
        QCOMPARE(read, issued);
    }

    void lineBreakInAValueIsRefused()
    {
        TUser user;
        // Written as it stands, this value would end its line after "two" and leave "lines" as a
        // line without a name.
        user.GroupLong = QStringLiteral("two\nlines");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TUserDataFile::Compose(user));
    }
};

// No widgets are used, so the test runs on a core application without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUserDataFile)
#include "tst_userdatafile.moc"
