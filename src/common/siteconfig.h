#pragma once

#include <QHash>
#include <QString>
#include <stdexcept>

namespace Quorvel {

class SiteConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The institute's site configuration: one INI file with the hosts, addresses
// and secrets that are the same on every workstation. Found through
// QUORVEL_SITE_CONFIG, else "site.ini" beside the program, else
// /etc/quorvel/site.ini. No file or no key means the documented default.
class SiteConfig
{
public:
    // The configuration of this run, loaded on first use. Throws
    // SiteConfigError naming the file and line when the file is malformed.
    static const SiteConfig &Instance();
    // Forgets the loaded file, so the next Instance() reads it again.
    static void Reload();

    static SiteConfig FromFile(const QString &path);
    static QString Locate();

    QString Value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int IntValue(const QString &section, const QString &key, int defaultValue) const;
    bool Contains(const QString &section, const QString &key) const;
    const QString &FileName() const { return fileName_; }

private:
    QString fileName_;
    QHash<QString, QString> values_; // "section/key" in lower case
};

} // namespace Quorvel
