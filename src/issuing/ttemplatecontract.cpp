/*
 * Holds, per form kind, the names and kinds of the report objects a template has to contain, and
 * compares a loaded template with that list. Objects builds the list afresh on every call, and
 * Missing walks it, looking each name up in the template. Neither keeps any state, so they can be
 * called in any order.
 */
#include "ttemplatecontract.h"

namespace Quorvel::Issuing {

using namespace Quorvel::Report;

namespace {

// Appends one entry per name, all of the same kind, after whatever the list already holds.
// Duplicates are not filtered, so a name listed twice for a form could also be reported twice by
// Missing.
void add(QList<TTemplateContract::TEntry> &list, TObjectKind kind, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        list.append({QLatin1String(name), kind});
}

} // namespace

QList<TTemplateContract::TEntry> TTemplateContract::Objects(TFormKind kind)
{
    QList<TEntry> list;
    using K = TObjectKind;
    // There is no default branch: a kind outside the three cases gives an empty list, for which
    // Missing finds nothing to report.
    switch (kind) {
    case TFormKind::MS:
        add(list, K::Text, {"ClientName", "ClientNameLB", "ClientWorkGroupLB", "ClientWorkgroupFull", "ClientPhone",
                            "ClientEmail", "DeliveryDate", "SampleNameLB", "SampleName"});
        add(list, K::Barcode, {"GroupBAR", "SampleBarCode", "FileNameBarCode1", "FileNameBarCode2", "EmpFormulaBarCode"});
        add(list, K::Text, {"Return", "ReturnLB", "TitleEmpiricalFormula", "TitleMonoMassU", "TitleMonoMassL",
                            "Formula", "MMassU", "MMassL", "Toxicity", "Properties", "Purification", "TitleMeltBoil",
                            "MeltBoil", "Solvents", "TitleConcentration", "Concentration", "Dissolved", "DissInTxt",
                            "MeOH", "ResultRequest", "Methods", "Chromatography", "ChroParam", "Comment"});
        add(list, K::Picture, {"ContactChangeBMP", "GetSignatureBMP"});
        add(list, K::Line, {"SignatureLine"});
        add(list, K::Text, {"Signature"});
        add(list, K::Picture, {"myQRCode", "pMyReportBarCode_MS", "pMyReportScheme_MS"});
        add(list, K::Text, {"Version", "Email_MS"});
        break;
    case TFormKind::CHN:
        add(list, K::Text, {"Faculty_CHN", "Department_CHN", "LabManager_CHN", "Phone_CHN", "Fax_CHN", "Email_CHN"});
        // The client block differs per form: CHN asks for SampleNameLB but not SampleName, while
        // MS and XPS require both. A name needed by several forms has to be listed under each of
        // them.
        add(list, K::Text, {"ClientName", "ClientNameLB", "ClientWorkGroupLB", "ClientWorkgroupFull", "ClientPhone",
                            "ClientEmail", "DeliveryDate", "SampleNameLB"});
        add(list, K::Barcode, {"SampleBarCode", "FileNameBarCode1", "FileNameBarCode2", "EmpFormulaBarCode"});
        add(list, K::Text, {"Return", "ReturnLB", "TitleEmpiricalFormula", "Formula", "Cval", "Hval", "Nval",
                            "Toxicity", "Properties", "OnRequest", "InfoTitle", "Information", "Version"});
        add(list, K::Picture, {"myQRCode", "ContactChangeBMP"});
        break;
    case TFormKind::XPS:
        add(list, K::Text, {"ClientName", "ClientNameLB", "ClientWorkGroup", "ClientWorkGroupLB",
                            "ClientWorkgroupFull", "ClientPhone", "ClientEmail", "DeliveryDate", "SampleNameLB",
                            "SampleName"});
        add(list, K::Barcode, {"SampleBarCodeXPS", "FileNameBarCode_XPS1", "FileNameBarCode_XPS2"});
        add(list, K::Text, {"NoSamplesXPS", "Toxicity", "Properties", "AddExperimentsXPS", "DataFormatXPS",
                            "ElementsXPS", "ProcessingXPS", "ConductivityXPS", "StructureXPS", "Return_XPS",
                            "Return_XPS_LB", "CommentXPS", "Information", "Version", "Email_XPS"});
        add(list, K::Picture, {"ContactChangeBMP", "myQRCode"});
        break;
    }
    return list;
}

QList<TTemplateContract::TEntry> TTemplateContract::Missing(const TReportTemplate &report, TFormKind kind)
{
    QList<TEntry> missing;
    for (const TEntry &entry : Objects(kind)) {
        const TReportObject *object = report.Find(entry.Name);
        // A name found under another kind counts as missing too: a SignatureLine that is Text
        // fails the MS contract, and the reported entry carries the expected kind, Line. The null
        // test has to come first, as Kind is read through the pointer.
        if (!object || object->Kind != entry.Kind)
            missing.append(entry);
    }
    return missing;
}

} // namespace Quorvel::Issuing
