// libFuzzer target: the user file "UserData.ini" mailed to an external user.
#include "fuzzinput.h"
#include "tuserdatafile.h"

using namespace Quorvel;
using namespace Quorvel::Db;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::WriteFile(QString::fromLatin1(TUserDataFile::FileName), Fuzz::Bytes(data, size));
    TUser user;
    TUserDataFile::ReadFile(path, user);

    // The identity read from any file, issued again, reads back unchanged
    // and with a matching digest.
    TUser again;
    const bool valid = TUserDataFile::ReadLines(
        TUserDataFile::SplitLines(TUserDataFile::DecodeText(TUserDataFile::Compose(user))), again);
    Fuzz::Check(valid, "a composed user file carries a valid digest");
    Fuzz::Check(again == user, "a composed user file reads back the same identity");
    return 0;
}
