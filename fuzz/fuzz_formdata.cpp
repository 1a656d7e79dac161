// libFuzzer target: the JSON form data that quorvel-cli form reads.
#include "fuzzinput.h"
#include "submissionpayload.h"
#include "tformdatajson.h"
#include "tpsedmodul.h"
#include "tsubmission.h"

#include <memory>

using namespace Quorvel::Issuing;

namespace {
std::unique_ptr<MS::TPSEDModul> tables;
}

// The rules that decide whether a request is issued read its formula.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tables = std::make_unique<MS::TPSEDModul>(QStringLiteral(QUORVEL_DATA_DIR));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::WriteFile(QStringLiteral("request.json"), Fuzz::Bytes(data, size));
    QString error;
    const std::optional<TFormData> form = TFormDataJson::ReadFile(path, &error);
    if (!form) {
        Fuzz::Check(!error.isEmpty(), "a refused request says why");
        return 0;
    }
    // What the window would refuse the request for.
    const TSubmission submission = TSubmission::FromRecord(*form);
    submission.Missing();
    submission.OverLimit();
    submission.WrongSampleCode();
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
