// libFuzzer target: the user's settings file "Quorvel.ini", which the user
// may edit by hand.
#include "fuzzinput.h"
#include "tinifile.h"

using namespace Quorvel;

// Reads, repairs and changes the input as a settings file, then opens it again to check that the
// changes reached the disk. The first object lives in a block of its own, so it is destroyed
// before the second one reads the same path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::WriteFile(QStringLiteral("Quorvel.ini"), Fuzz::Bytes(data, size));
    {
        TIniFile ini(path);
        ini.SectionExists(QStringLiteral("frmMain"));
        ini.ReadString(QStringLiteral("Quorvel"), QStringLiteral("DBServerName"));
        ini.ReadInteger(QStringLiteral("frmMain"), QStringLiteral("ShowCmd"), 0);
        try {
            // A value that is no boolean may be refused with IniReadError; any other exception
            // still counts as a finding.
            ini.ReadBool(QStringLiteral("Quorvel"), QStringLiteral("RemUser"), false);
        } catch (const IniReadError &) {
        }
        // A value that is no boolean is written over with the default.
        const bool keep = ini.ReadBoolOrRepair(QStringLiteral("History"), QStringLiteral("KeepIssuedForms"), true);
        // The opposite of keep is passed as the default, so a value that merely falls back to it
        // fails: with keep true, the fallback would give false.
        Fuzz::Check(!ini.ValueExists(QStringLiteral("History"), QStringLiteral("KeepIssuedForms"))
                        || ini.ReadBool(QStringLiteral("History"), QStringLiteral("KeepIssuedForms"), !keep) == keep,
                    "a repaired boolean reads back as returned");
        // A rewrite keeps the file readable and the written value readable.
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("written value"));
        ini.WriteInteger(QStringLiteral("frmMain"), QStringLiteral("ShowCmd"), 42);
        ini.DeleteKey(QStringLiteral("Quorvel"), QStringLiteral("DBServerName"));
    }
    TIniFile reread(path);
    Fuzz::Check(reread.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key")) == u"written value",
                "a written value reads back");
    // The default 0 differs from the 42 written, so a lost write shows.
    Fuzz::Check(reread.ReadInteger(QStringLiteral("frmMain"), QStringLiteral("ShowCmd"), 0) == 42,
                "a written number reads back");
    Fuzz::Check(!reread.ValueExists(QStringLiteral("Quorvel"), QStringLiteral("DBServerName")), "a deleted key is gone");
    reread.EraseSection(QStringLiteral("Fuzz"));
    // A new object reads the file while reread still exists, so the erasure must be on disk before
    // reread is destroyed.
    Fuzz::Check(!TIniFile(path).SectionExists(QStringLiteral("Fuzz")), "an erased section is gone");
    return 0;
}
