#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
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
// /etc/quorvel/site.ini. No file or no key means the documented default; a
// file named by QUORVEL_SITE_CONFIG must exist.
class SiteConfig
{
public:
    // A real file has a few KiB; a larger one (or anything that is no
    // regular file) is refused before it is read.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // The configuration of this run, loaded on first use. Throws
    // SiteConfigError naming the file and line when the file is malformed,
    // and naming the path when QUORVEL_SITE_CONFIG names no file.
    static const SiteConfig &Instance();
    // Forgets the loaded file, so the next Instance() reads it again.
    static void Reload();

    static SiteConfig FromFile(const QString &path);
    // The file of this run: the one QUORVEL_SITE_CONFIG names (whether it
    // exists or not), else the first of the other places that exists; empty
    // when there is none.
    static QString Locate();
    // The places looked at when QUORVEL_SITE_CONFIG is not set.
    static QStringList DefaultLocations();

    QString Value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int IntValue(const QString &section, const QString &key, int defaultValue) const;
    bool Contains(const QString &section, const QString &key) const;
    const QString &FileName() const { return fileName_; }
    // For messages: the file read, or where none was found.
    QString Description() const;

private:
    QString fileName_;
    QHash<QString, QString> values_; // "section/key" in lower case
};

} // namespace Quorvel
