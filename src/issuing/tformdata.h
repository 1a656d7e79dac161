#pragma once

#include "torganisationsettings.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <optional>

namespace Quorvel::Issuing {

enum class TFormKind { MS, CHN, XPS };

// The logged-on user as the forms print it.
struct TFormUser {
    QString Surname;
    QString FirstName;
    QString NameID;
    QString Group;     // group code
    QString GroupLong; // group name
    QString Phone;
    QString EMail;
};

struct TMSSample {
    QString SampleName;
    bool SampleReturn = false;
    QString Formula;         // or the approximate weight when the formula is unknown
    bool UnknownFormula = false;
    QString MonoMassIUPAC;   // texts as the tab shows them
    QString MonoMassLowest;
    QString Toxicity;        // selection texts: captions joined with "\n"
    QString Properties;
    QString Purification;    // empty: none selected
    QString MeltBoil;        // "don't know", "melting point", "boiling point" or empty
    QString MeltBoilValue;   // text of ve_MeltBoil
    QString Pressure;        // text of ve_Pressure
    QString Solvents;
    bool Dissolved = false;
    QString DissolvedIn;
    QString Concentration;   // text of ve_Conc
    int MeOH = -1;           // rgMeOH: 0 stable, 1 not stable, 2 not soluble, -1 none
    QString Request;
    QString Methods;
    QString Separation;
    QString ChroParams;
    QString Comment;
    QImage Scheme;           // null: no reaction scheme inserted
};

struct TCHNSample {
    QString SampleName;
    bool OnRequest = false;
    bool SampleReturn = false;
    QString Formula;
    QString CPercent;        // texts of lblEditC, lblEditH, lblEditN
    QString HPercent;
    QString NPercent;
    QString Toxicity;
    QString Properties;
    bool Encapsulate = false;
    bool DoubleMeasurement = false;
};

struct TXPSSample {
    QString SampleName;
    int NoSamples = 1;
    bool SampleReturn = false;
    int Structure = -1;      // 0 "Powder", 1 "Surface"
    int Conductive = -1;     // 0 "Yes", 1 "No", 2 "I don't know"
    int DataAnalysis = -1;   // 0 measurement only, 1 full analysis
    QString Toxicity;
    QString Properties;
    QString Elements;        // text of edElementsXPS
    QString AddExperiments;
    QString DataFormat;
    QString Comment;
};

// Everything one form is made from. The tabs collect it; the generator fills
// the template from it.
struct TFormData {
    TFormKind Kind = TFormKind::MS;
    TFormUser User;
    bool ContactDataChanged = false;
    TMSSample MS;
    TCHNSample CHN;
    TXPSSample XPS;
    TOrganisationParameters Parameters;
    QDate Today = QDate::currentDate();
    QString ProgramVersionText;

    QString SampleName() const;
};

QString FormKindName(TFormKind kind);
// "ms", "chn", "xps" in any letter case; nothing for other texts.
std::optional<TFormKind> FormKindFromText(const QString &text);
QString TemplateFileName(TFormKind kind); // "QuorvelMS_MS.fr3" ...

} // namespace Quorvel::Issuing
