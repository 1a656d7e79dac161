// libFuzzer target: the JSON form data that quorvel-cli form reads.
#include "fuzzinput.h"
#include "submissionpayload.h"
#include "tformdatajson.h"

using namespace Quorvel::Issuing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::WriteFile(QStringLiteral("request.json"), Fuzz::Bytes(data, size));
    QString error;
    const std::optional<TFormData> form = TFormDataJson::ReadFile(path, &error);
    if (!form) {
        Fuzz::Check(!error.isEmpty(), "a refused request says why");
        return 0;
    }
    // The texts every form derives from the record.
    FormFileStem(form->User.Group, form->Today, form->SampleName());
    if (form->Kind == TFormKind::MS) {
        TMSRecord record;
        record.FirstName = form->User.FirstName;
        record.Surname = form->User.Surname;
        record.Group = form->User.Group;
        record.SampleName = form->MS.SampleName;
        record.Date = form->Today;
        record.Formula = form->MS.Formula;
        record.UnknownFormula = form->MS.UnknownFormula;
        BuildPDF417Payload(BuildMSRecordText(record));
        FormulaBarcodeText(form->MS.Formula);
    }
    return 0;
}
