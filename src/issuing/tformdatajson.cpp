/*
 * Reads a form request from JSON into TFormData, strictly: an unknown key, a wrong type or a value
 * out of range ends the reading. ReadFile loads and parses the file, then passes the object to
 * Read together with the file's folder, against which the scheme picture is resolved. Read walks
 * the object through Reader, whose accessors throw JsonError with the dotted path of the offending
 * key. Read catches that error and turns it into an empty result and a message, so a caller gets
 * either complete data or the first problem found.
 */
#include "tformdatajson.h"

#include "tsamplerules.h"
#include "wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace Quorvel::Issuing {

namespace {

// A request is a few kilobytes; the scheme picture is a file of its own.
constexpr qint64 MaxRequestBytes = 1024 * 1024;
// A scheme drawn for a form is a few hundred KiB as PNG or JPEG.
constexpr qint64 MaxSchemeImageBytes = 8 * 1024 * 1024;

// Not derived from std::exception: a handler for that type would miss it. Code that uses Reader
// must therefore run inside the try block of Read.
struct JsonError {
    QString Text;
};

// Typed access to one JSON object that knows its own place in the request. Optional keys may be
// absent or null, and both count as not given. The accessors do not notice misspelt keys, so a
// section calls Allow before its values are read.
class Reader
{
public:
    Reader(const QJsonObject &object, QString path) : object_(object), path_(std::move(path)) {}

    // The comparison is case-sensitive. A misspelt key such as "formla" is refused here, where it
    // would otherwise look like a missing "formula" and leave the field empty. A new field has to
    // be added to the list of its section as well as read.
    void Allow(std::initializer_list<const char *> keys)
    {
        QSet<QString> known;
        for (const char *key : keys)
            known.insert(QLatin1String(key));
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (!known.contains(it.key()))
                throw JsonError{QStringLiteral("unknown key \"%1\"").arg(where(it.key()))};
    }

    QString Text(const char *key, const QString &fallback = QString()) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        // The fallback stands in for an absent or null key only; an empty text is a given value
        // and is returned as it is.
        if (value.isUndefined() || value.isNull())
            return fallback;
        if (value.isString())
            return value.toString();
        // Numbers are accepted for text fields, so 1013 and "1013" both give "1013".
        if (value.isDouble())
            return QString::number(value.toDouble());
        throw JsonError{QStringLiteral("\"%1\" must be a text").arg(where(QLatin1String(key)))};
    }

    // A sample name passes the sample-name field's rules: its characters and
    // its length.
    QString SampleName(const char *key, int maxLength) const
    {
        // A missing name arrives as an empty text and passes both checks, so this method does not
        // enforce that a name is given.
        const QString name = Text(key);
        const auto rejected = std::find_if_not(name.cbegin(), name.cend(), TSampleRules::IsSampleNameCharacter);
        if (rejected != name.cend())
            throw JsonError{QStringLiteral("\"%1\" may only hold digits, letters without accents, \"-\", \"(\" "
                                           "and \")\", not \"%2\"")
                                .arg(where(QLatin1String(key)), *rejected)};
        if (name.size() > maxLength)
            throw JsonError{QStringLiteral("\"%1\" has more than %2 characters").arg(where(QLatin1String(key))).arg(maxLength)};
        return name;
    }

    // A selection text: a list of captions, or the captions joined with "\n".
    QString Selection(const char *key) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Anything but a list is left to Text, which also covers the absent key and the wrong
        // type. ["a", "b"] and "a\nb" give the same result.
        if (!value.isArray())
            return Text(key);
        QStringList items;
        for (const QJsonValue &item : value.toArray()) {
            // Stricter than Text: a number inside the list is refused, not converted.
            if (!item.isString())
                throw JsonError{QStringLiteral("\"%1\" must list texts").arg(where(QLatin1String(key)))};
            items << item.toString();
        }
        return items.join(u'\n');
    }

    bool Flag(const char *key) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return false;
        // No conversion takes place: 1 and "true" are refused.
        if (!value.isBool())
            throw JsonError{QStringLiteral("\"%1\" must be true or false").arg(where(QLatin1String(key)))};
        return value.toBool();
    }

    // A radio group's choice: its index, or the caption of the item.
    int Choice(const char *key, const QStringList &captions) const
    {
        // Returns the position in `captions`, or -1 for no choice. The order of the captions is
        // thus the meaning of the stored number and must stay as the form data defines it.
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return -1;
        if (value.isDouble()) {
            // A number with a fraction, such as 1.5, takes the default -2, which fails the range
            // test and ends in the error below. An explicit -1 is allowed and means no choice.
            const int index = value.toInt(-2);
            if (index >= -1 && index < captions.size())
                return index;
        } else if (value.isString()) {
            // The caption must match exactly, letter case included.
            const qsizetype index = captions.indexOf(value.toString());
            if (index >= 0)
                return int(index);
        }
        throw JsonError{QStringLiteral("\"%1\" must be one of: %2 (or its index)")
                            .arg(where(QLatin1String(key)), captions.join(QStringLiteral(" | ")))};
    }

    int Integer(const char *key, int fallback, int low, int high) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return fallback;
        // The range is tested before the fraction is cut off: with 1 to 6, 2.7 gives 2, but 6.5
        // and 0.5 are refused.
        const double number = value.toDouble(-1e9);
        if (!value.isDouble() || number < low || number > high)
            throw JsonError{QStringLiteral("\"%1\" must be a number from %2 to %3").arg(where(QLatin1String(key))).arg(low).arg(high)};
        return int(number); // the spin value truncated
    }

    Reader Child(const char *key, bool required) const
    {
        const QJsonValue value = object_.value(QLatin1String(key));
        // An optional child that is absent reads as an empty object, so its accessors give their
        // fallbacks. Null is not treated as absent here and is refused as a non-object.
        if (value.isUndefined() && !required)
            return Reader(QJsonObject(), where(QLatin1String(key)));
        if (!value.isObject())
            throw JsonError{QStringLiteral("\"%1\" must be an object").arg(where(QLatin1String(key)))};
        return Reader(value.toObject(), where(QLatin1String(key)));
    }

    const QJsonObject &Object() const { return object_; }
    // Extends the path by one key, as in "ms.formula"; at the top level the key stands alone
    // without a dot.
    QString where(const QString &key) const { return path_.isEmpty() ? key : path_ + u'.' + key; }

private:
    // Held by value, so a child Reader stays valid independently of the one it came from.
    QJsonObject object_;
    QString path_;
};

TFormUser readUser(const Reader &r)
{
    // The section must be present, but its fields may be missing and are then empty texts.
    Reader u = r.Child("user", true);
    u.Allow({"surname", "firstName", "nameID", "group", "groupLong", "phone", "eMail"});
    TFormUser user;
    user.Surname = u.Text("surname");
    user.FirstName = u.Text("firstName");
    user.NameID = u.Text("nameID");
    user.Group = u.Text("group");
    user.GroupLong = u.Text("groupLong");
    user.Phone = u.Text("phone");
    user.EMail = u.Text("eMail");
    return user;
}

// Accepts two forms: an object such as {"a": "b"}, or a list of {"name": "a", "value": "b"}. The
// list keeps its order and may repeat a name; QJsonObject hands out its entries sorted by key,
// with one value per key. Without the key the parameters are empty.
TOrganisationParameters readParameters(const Reader &r)
{
    TOrganisationParameters parameters;
    const QJsonValue value = r.Object().value(QStringLiteral("organisation"));
    if (value.isUndefined() || value.isNull())
        return parameters;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Numbers are refused here, while the list form reads its values with Text and accepts
            // them.
            if (!it.value().isString())
                throw JsonError{QStringLiteral("\"organisation.%1\" must be a text").arg(it.key())};
            parameters.append({it.key(), it.value().toString()});
        }
        return parameters;
    }
    if (!value.isArray())
        throw JsonError{QStringLiteral("\"organisation\" must be a list of {\"name\", \"value\"} or an object")};
    for (const QJsonValue &item : value.toArray()) {
        // Building the reader before the type check does no harm: toObject gives an empty object
        // for other types, and the check throws before anything is read. The path has no index, so
        // an error does not tell which entry it concerns.
        Reader p(item.toObject(), QStringLiteral("organisation[]"));
        if (!item.isObject())
            throw JsonError{QStringLiteral("\"organisation\" entries must be objects")};
        p.Allow({"name", "value"});
        parameters.append({p.Text("name"), p.Text("value")});
    }
    return parameters;
}

} // namespace

std::optional<TFormData> TFormDataJson::Read(const QJsonObject &json, const QString &baseFolder, QString *error)
{
    try {
        Reader r(json, QString());
        // The sections of all three kinds are allowed together, but only that of the chosen kind
        // is read. Leftover content of another section is neither checked nor reported.
        r.Allow({"kind", "today", "programVersionText", "contactDataChanged", "user", "organisation", "ms", "chn",
                 "xps", "comment"});
        TFormData data;
        // A missing kind reads as an empty text, which matches no kind and is refused; there is no
        // default, although TFormData itself starts as MS.
        const auto kind = FormKindFromText(r.Text("kind"));
        if (!kind)
            throw JsonError{QStringLiteral("\"kind\" must be ms, chn or xps")};
        data.Kind = *kind;
        // When the key is absent or empty, Today keeps the current date it was initialised with. A
        // given date makes the result repeatable; an impossible one such as 2026-02-30 is refused.
        const QString today = r.Text("today");
        if (!today.isEmpty()) {
            data.Today = QDate::fromString(today, Qt::ISODate);
            if (!data.Today.isValid())
                throw JsonError{QStringLiteral("\"today\" must be a date like 2026-08-20")};
        }
        data.ProgramVersionText = r.Text("programVersionText");
        data.ContactDataChanged = r.Flag("contactDataChanged");
        data.User = readUser(r);
        data.Parameters = readParameters(r);

        // The samples of the other two kinds keep their default values.
        if (data.Kind == TFormKind::MS) {
            Reader m = r.Child("ms", true);
            m.Allow({"sampleName", "sampleReturn", "formula", "unknownFormula", "monoMassIUPAC", "monoMassLowest",
                     "toxicity", "properties", "purification", "meltBoil", "meltBoilValue", "pressure", "solvents",
                     "dissolved", "dissolvedIn", "concentration", "meOH", "request", "methods", "separation",
                     "chroParams", "comment", "schemeImage"});
            TMSSample &ms = data.MS;
            // The limit is asked for by kind, so the three sections may differ in the length they
            // allow.
            ms.SampleName = m.SampleName("sampleName", TSampleRules::MaxLength(TFormKind::MS));
            ms.SampleReturn = m.Flag("sampleReturn");
            ms.Formula = m.Text("formula");
            ms.UnknownFormula = m.Flag("unknownFormula");
            ms.MonoMassIUPAC = m.Text("monoMassIUPAC");
            ms.MonoMassLowest = m.Text("monoMassLowest");
            ms.Toxicity = m.Selection("toxicity");
            ms.Properties = m.Selection("properties");
            ms.Purification = m.Text("purification");
            const int meltBoil = m.Choice("meltBoil", {QStringLiteral("don't know"), QStringLiteral("melting point"),
                                                       QStringLiteral("boiling point")});
            // Has to repeat the captions of the Choice call above in the same order, since the
            // index found there picks the text here: 1 or "melting point" both store "melting
            // point", and no choice stores an empty text.
            static const QStringList meltBoilItems{QStringLiteral("don't know"), QStringLiteral("melting point"),
                                                   QStringLiteral("boiling point")};
            ms.MeltBoil = meltBoil < 0 ? QString() : meltBoilItems.at(meltBoil);
            ms.MeltBoilValue = m.Text("meltBoilValue");
            // The fallback applies when the key is missing or null; an explicit "" leaves the
            // pressure empty.
            ms.Pressure = m.Text("pressure", QStringLiteral("1013"));
            ms.Solvents = m.Selection("solvents");
            ms.Dissolved = m.Flag("dissolved");
            ms.DissolvedIn = m.Selection("dissolvedIn");
            ms.Concentration = m.Text("concentration");
            // Stored as a number, unlike MeltBoil: 0 stable, 1 not stable, 2 not soluble, -1 when
            // absent. Reordering the captions would change what a stored number says.
            ms.MeOH = m.Choice("meOH", {QStringLiteral("Sample is stable and soluble in Methanol"),
                                        QStringLiteral("Sample is NOT STABLE in Methanol"),
                                        QStringLiteral("Sample is not soluble in Methanol")});
            ms.Request = m.Text("request");
            ms.Methods = m.Selection("methods");
            ms.Separation = m.Text("separation");
            ms.ChroParams = m.Text("chroParams");
            ms.Comment = m.Text("comment");
            const QString scheme = m.Text("schemeImage");
            if (!scheme.isEmpty()) {
                // A relative name is taken from `baseFolder`, an absolute one is used as it
                // stands.
                const QString path = QDir(baseFolder).filePath(scheme);
                QByteArray bytes;
                QString problem;
                if (!WholeFile::Read(path, MaxSchemeImageBytes, &bytes, &problem))
                    throw JsonError{QStringLiteral("\"ms.schemeImage\": %1").arg(problem)};
                // The picture is decoded from the bytes already read under the size limit, not
                // opened a second time by name. Data that QImage cannot decode gives a null image,
                // which must be an error here because a null Scheme otherwise means that none was
                // inserted.
                ms.Scheme = QImage::fromData(bytes);
                if (ms.Scheme.isNull())
                    throw JsonError{QStringLiteral("\"ms.schemeImage\": cannot read the picture %1").arg(path)};
            }
        } else if (data.Kind == TFormKind::CHN) {
            Reader c = r.Child("chn", true);
            c.Allow({"sampleName", "onRequest", "sampleReturn", "formula", "cPercent", "hPercent", "nPercent",
                     "toxicity", "properties", "encapsulate", "doubleMeasurement"});
            TCHNSample &chn = data.CHN;
            chn.SampleName = c.SampleName("sampleName", TSampleRules::MaxLength(TFormKind::CHN));
            chn.OnRequest = c.Flag("onRequest");
            chn.SampleReturn = c.Flag("sampleReturn");
            chn.Formula = c.Text("formula");
            chn.CPercent = c.Text("cPercent");
            chn.HPercent = c.Text("hPercent");
            chn.NPercent = c.Text("nPercent");
            chn.Toxicity = c.Selection("toxicity");
            chn.Properties = c.Selection("properties");
            chn.Encapsulate = c.Flag("encapsulate");
            chn.DoubleMeasurement = c.Flag("doubleMeasurement");
        } else {
            Reader x = r.Child("xps", true);
            x.Allow({"sampleName", "noSamples", "sampleReturn", "structure", "conductive", "dataAnalysis", "toxicity",
                     "properties", "elements", "addExperiments", "dataFormat", "comment"});
            TXPSSample &xps = data.XPS;
            xps.SampleName = x.SampleName("sampleName", TSampleRules::MaxLength(TFormKind::XPS));
            // An absent number means one sample; given values must lie between 1 and 6.
            xps.NoSamples = x.Integer("noSamples", 1, 1, 6);
            xps.SampleReturn = x.Flag("sampleReturn");
            // The positions are the values documented at TXPSSample: "Surface" stores 1, an absent
            // key -1.
            xps.Structure = x.Choice("structure", {QStringLiteral("Powder"), QStringLiteral("Surface")});
            xps.Conductive = x.Choice("conductive", {QStringLiteral("Yes"), QStringLiteral("No"),
                                                     QStringLiteral("I don't know")});
            xps.DataAnalysis = x.Choice(
                "dataAnalysis", {QStringLiteral("Measurement only"),
                                 QStringLiteral("Full Analysis (Fitting, chem. State Analysis, at% in 5-10 nm Depth)")});
            xps.Toxicity = x.Selection("toxicity");
            xps.Properties = x.Selection("properties");
            xps.Elements = x.Text("elements");
            xps.AddExperiments = x.Selection("addExperiments");
            xps.DataFormat = x.Selection("dataFormat");
            xps.Comment = x.Text("comment");
        }
        return data;
    } catch (const JsonError &e) {
        // `error` may be null, in which case the empty result is the only sign of failure.
        if (error)
            *error = e.Text;
        return std::nullopt;
    }
}

std::optional<TFormData> TFormDataJson::ReadFile(const QString &path, QString *error)
{
    QByteArray bytes;
    // Here `error` is passed straight on, so the message is the one WholeFile::Read supplies,
    // without the path being added in front.
    if (!WholeFile::Read(path, MaxRequestBytes, &bytes, error))
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON with a list at the top is refused as well, since the request has to be an object.
    if (document.isNull() || !document.isObject()) {
        if (error)
            *error = QStringLiteral("%1: not a JSON object (%2 at offset %3)")
                         .arg(path, parseError.errorString())
                         .arg(parseError.offset);
        return std::nullopt;
    }
    QString detail;
    // The folder of the request file becomes the base for "schemeImage", so a request and its
    // picture can be moved together. The message is collected in `detail` first so that the file's
    // path can be put in front of it.
    auto data = Read(document.object(), QFileInfo(path).absolutePath(), &detail);
    if (!data && error)
        *error = path + QStringLiteral(": ") + detail;
    return data;
}

} // namespace Quorvel::Issuing
