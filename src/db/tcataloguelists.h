#pragma once

#include "tmsmethod.h"
#include "tmsrequest.h"
#include "tmsseparation.h"
#include "tmssolvent.h"
#include "txpsaddexperiment.h"

#include <QList>
#include <QStringList>

namespace Quorvel::Db {

// Every catalogue that fills a choice list of the tabs, as loaded at start.
struct TCatalogueLists {
    QStringList Toxicity;
    QStringList Properties;
    QStringList PropertiesCHN;
    QStringList PropertiesXPS;
    QStringList XPSExports;
    QStringList Purification;
    QList<TXPSAddExperiment> XPSAddExperiments;
    QList<TMSSolvent> MSSolvents;
    QList<TMSRequest> MSRequests;
    QList<TMSMethod> MSMethods;
    QList<TMSSeparation> MSSeparations;
};

} // namespace Quorvel::Db
