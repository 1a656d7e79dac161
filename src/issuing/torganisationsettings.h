#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace Quorvel::Report {
class TFormReport;
}

namespace Quorvel::Issuing {

// The rows of "ORGANISATION": PARAMETER_NAME and PARAMETER, in table order.
using TOrganisationParameters = QList<QPair<QString, QString>>;

// What a form generation takes from the organisation parameters besides the
// department block texts: the mail switches and the home pages. The mail
// account is the mailer's business and is read there.
struct TOrganisationSettings {
    bool SendMailMS = false;
    bool SendMailCHN = false;
    QString HomePageMS;
    QString HomePageNMR;
    QString HomePageCHN;
    QString HomePageXPS;

    // Takes the switches and home pages from `parameters` (exact,
    // case-sensitive names; a switch is on only for exactly "true") and writes
    // every other parameter into the report's text object of the same name.
    // The switches start from off; home pages absent from the list keep
    // their previous texts.
    void Distribute(const TOrganisationParameters &parameters, Report::TFormReport &report);
};

} // namespace Quorvel::Issuing
