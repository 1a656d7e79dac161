/*
 * Sorts the organisation parameters by exact name into mail switches, home pages and report texts
 * in one pass, so the later of two rows for the same switch or home page wins.
 */
#include "torganisationsettings.h"
#include "tformreport.h"

namespace Quorvel::Issuing {

void TOrganisationSettings::Distribute(const TOrganisationParameters &parameters, Report::TFormReport &report)
{
    // Without this reset, a list that lacks a switch row would leave mailing on from the form
    // before.
    SendMailMS = false;
    SendMailCHN = false;
    for (const auto &[name, value] : parameters) {
        if (name == u"SendMail_MS")
            SendMailMS = value == u"true";
        else if (name == u"SendMail_CHN")
            SendMailCHN = value == u"true";
        else if (name == u"SendMail_MS_Login" || name == u"SendMail_MS_Pass")
            continue; // the enciphered mail account never reaches a form
        else if (name == u"HomePage_MS")
            HomePageMS = value;
        else if (name == u"HomePage_NMR")
            HomePageNMR = value;
        else if (name == u"HomePage_CHN")
            HomePageCHN = value;
        else if (name == u"HomePage_XPS")
            HomePageXPS = value;
        else
            report.SetReportText(name, value);
    }
}

} // namespace Quorvel::Issuing
