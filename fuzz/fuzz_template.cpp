// libFuzzer target: a report template as a department edits it.
#include "fuzzinput.h"
#include "ttemplatecontract.h"
#include "ttemplateloader.h"

using namespace Quorvel::Issuing;
using namespace Quorvel::Report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<TReportTemplate> loaded = TTemplateLoader::LoadData(Fuzz::Bytes(data, size), &error);
    if (!loaded) {
        Fuzz::Check(!error.isEmpty(), "a refused template says why");
        return 0;
    }
    Fuzz::Check(!loaded->Pages.isEmpty(), "a loaded template has a page");
    // Compares pointers, not names: if two listed objects shared a name, Find() could return only
    // one of them and the check would stop the run.
    for (const TReportObject *object : loaded->NamedObjects())
        Fuzz::Check(loaded->Find(object->Name) == object, "a named object is found by its name");
    // The results are dropped; the calls only have to survive whatever template was loaded.
    for (const TFormKind kind : {TFormKind::MS, TFormKind::CHN, TFormKind::XPS})
        TTemplateContract::Missing(*loaded, kind);
    return 0;
}
