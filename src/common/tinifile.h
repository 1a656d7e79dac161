#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <stdexcept>

namespace Quorvel {

// A value of an INI file that cannot be read as the type asked for.
class IniReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The file cannot be written (folder not creatable, disk full, no rights).
class IniWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A small INI file store that keeps the file's own layout: sections and keys
// stay in their order, keys such as "NormPos(1920x1080)" are taken literally,
// values are written as they are (no quoting, no escaping) and comment lines
// survive a rewrite. Section and key names are compared without regard to
// case, as the files were always read that way.
//
// Every write goes to disk at once; before a read the file is loaded again
// when it changed on disk since it was last read or written.
//
// A file that cannot be a settings file (larger than MaxFileBytes, no
// regular file, or holding control characters such as NUL) is set aside
// under the name "<file>.damaged-<date>-<time>" and the store starts empty,
// so every key reads as its default and the damaged bytes are never
// rewritten; RecoveryMessage() then says so.
class TIniFile
{
public:
    // A real settings file has a few hundred bytes.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    explicit TIniFile(QString fileName);

    const QString &FileName() const { return fileName_; }
    // Empty, or what was set aside and why.
    const QString &RecoveryMessage() const { return recoveryMessage_; }

    bool SectionExists(const QString &section);
    bool ValueExists(const QString &section, const QString &key);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = QString());
    // "TRUE", "YES", "Y" / "FALSE", "NO", "N" in any case, else a whole
    // number (non-zero is true). Anything else throws IniReadError.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue);
    // As ReadBool, but a value that is no boolean is replaced in the file by
    // the default (written as TRUE or FALSE), which is returned; a warning
    // names the key and the value. Throws only IniWriteError.
    bool ReadBoolOrRepair(const QString &section, const QString &key, bool defaultValue);
    // Not a whole number: the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue);

    // Throw IniWriteError when the file cannot be written.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // The texts a boolean is read from; throws IniReadError for others.
    static bool ParseBool(const QString &text, bool *ok);

    // "Quorvel.ini" in the folder "QuorvelMS" of the user's configuration
    // folder (XDG_CONFIG_HOME, normally ~/.config).
    static QString UserSettingsFile();

private:
    struct Line
    {
        QString key; // empty for comments and blank lines
        QString value;
        QString raw;
    };
    struct Section
    {
        QString name; // empty: lines before the first section header
        QList<Line> lines;
        bool added = false; // created by a write, not read from the file
    };

    void reloadIfChanged();
    void load();
    void parse(const QString &text);
    void setAside(const QString &reason);
    void save();
    Section *findSection(const QString &name);
    Line *findLine(const QString &section, const QString &key);

    QString fileName_;
    QList<Section> sections_;
    bool loaded_ = false;
    bool existed_ = false;
    QDateTime stamp_;
    qint64 size_ = -1;
    QString recoveryMessage_;
};

} // namespace Quorvel
