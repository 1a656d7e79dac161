/*
 * Reads the site's INI file into a flat table of strings and answers lookups from it. Instance()
 * finds the file through Locate(), parses it with FromFile() and keeps the result in loaded()
 * until Reload() empties it. Parsing is strict: the first malformed line throws, so no half-read
 * configuration is kept.
 */
#include "siteconfig.h"

#include "programfolder.h"
#include "wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

namespace Quorvel {

namespace {

std::optional<SiteConfig> &loaded()
{
    static std::optional<SiteConfig> config;
    return config;
}

// The same folding on insert and on lookup makes names case-blind: "Mail" and "Host" become
// "mail/host".
QString keyOf(const QString &section, const QString &key)
{
    return section.toLower() + u'/' + key.toLower();
}

[[noreturn]] void malformed(const QString &file, int line, const QString &what)
{
    throw SiteConfigError(QStringLiteral("Site configuration %1, line %2: %3").arg(file).arg(line).arg(what).toStdString());
}

} // namespace

QStringList SiteConfig::DefaultLocations()
{
    return {QDir(ProgramFolder::Path()).filePath(QStringLiteral("site.ini")), QStringLiteral("/etc/quorvel/site.ini")};
}

QString SiteConfig::Locate()
{
    const QString fromEnvironment = qEnvironmentVariable("QUORVEL_SITE_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    for (const QString &candidate : DefaultLocations())
        if (QFileInfo::exists(candidate))
            return candidate;
    return QString();
}

const SiteConfig &SiteConfig::Instance()
{
    // An exception below leaves the slot empty, so the next call tries again. Finding no file is
    // kept as a result too, and a file made later is seen only after Reload().
    if (!loaded()) {
        const QString path = Locate();
        if (!path.isEmpty() && !QFileInfo::exists(path))
            // Only QUORVEL_SITE_CONFIG can name a file that is not there; running
            // on built-in defaults instead would hide the mistake.
            throw SiteConfigError(
                QStringLiteral("Site configuration %1 (named by QUORVEL_SITE_CONFIG) does not exist.").arg(path).toStdString());
        loaded() = path.isEmpty() ? SiteConfig() : FromFile(path);
    }
    return *loaded();
}

QString SiteConfig::Description() const
{
    if (!fileName_.isEmpty())
        return QStringLiteral("site configuration %1").arg(fileName_);
    return QStringLiteral("no site configuration (QUORVEL_SITE_CONFIG is not set and none of %1 exists)")
        .arg(DefaultLocations().join(QStringLiteral(", ")));
}

void SiteConfig::Reload()
{
    // This destroys the object behind references that Instance() gave out earlier; they must not
    // be used afterwards.
    loaded().reset();
}

SiteConfig SiteConfig::FromFile(const QString &path)
{
    SiteConfig config;
    config.fileName_ = path;
    QByteArray bytes;
    QString error;
    if (!WholeFile::Read(path, MaxFileBytes, &bytes, &error))
        throw SiteConfigError(QStringLiteral("Site configuration %1").arg(error).toStdString());
    QTextStream in(bytes);
    QString section;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3)
                malformed(path, lineNumber, QStringLiteral("a section header must read [Name]"));
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // 0 means an empty key, -1 no equals sign at all.
        if (equals <= 0)
            malformed(path, lineNumber, QStringLiteral("expected key = value"));
        if (section.isEmpty())
            malformed(path, lineNumber, QStringLiteral("a key stands before the first [Section]"));
        QString value = line.mid(equals + 1).trimmed();
        // Only one outer pair of quotes goes, so blanks inside it survive; the length test keeps a
        // lone quote character as it is.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // A key given twice keeps its last value.
        config.values_.insert(keyOf(section, line.left(equals).trimmed()), value);
    }
    return config;
}

QString SiteConfig::Value(const QString &section, const QString &key, const QString &defaultValue) const
{
    // A key that is present but empty returns the empty string, not the default.
    return values_.value(keyOf(section, key), defaultValue);
}

int SiteConfig::IntValue(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key yields an empty string, which fails the conversion like other text and gives
    // the default.
    bool ok = false;
    const int value = Value(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool SiteConfig::Contains(const QString &section, const QString &key) const
{
    return values_.contains(keyOf(section, key));
}

} // namespace Quorvel
