// libFuzzer target: the version history fetched from the update share or
// the web folder.
#include "fuzzinput.h"
#include "tversionhistory.h"

using namespace Quorvel;
using namespace Quorvel::Update;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<TVersionHistory> history = TVersionHistory::FromXml(Fuzz::Bytes(data, size), &error);
    if (!history) {
        Fuzz::Check(!error.isEmpty(), "a refused history says why");
        return 0;
    }
    history->CurrentProduction();
    // The history editor saves what it loaded; that file loads again alike.
    const std::optional<TVersionHistory> again = TVersionHistory::FromXml(history->ToXml(), &error);
    Fuzz::Check(again.has_value(), "a saved history loads again");
    Fuzz::Check(*again == *history, "a saved history keeps every entry");
    return 0;
}
