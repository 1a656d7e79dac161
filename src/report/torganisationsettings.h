#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace Quorvel::Report {

// The rows of "ORGANISATION": PARAMETER_NAME and PARAMETER, in table order.
using TOrganisationParameters = QList<QPair<QString, QString>>;
// Turns a stored, enciphered account value into its plain text.
using TDecipher = std::function<QString(const QString &)>;

// What a form generation takes from the organisation parameters besides the
// department block texts: mail switches, the mail account and the home pages.
struct TOrganisationSettings {
    bool SendMailMS = false;
    bool SendMailCHN = false;
    QString MailLogin;
    QString MailPassword;
    QString HomePageMS;
    QString HomePageNMR;
    QString HomePageCHN;
    QString HomePageXPS;
};

} // namespace Quorvel::Report
