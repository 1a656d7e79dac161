/*
 * Keeps an INI file in memory as ordered sections and lines, so that a rewrite can give back
 * comments, blank lines and order. Reads and writes first go through reloadIfChanged(), which
 * compares the file's time and size with those last seen and runs load() when they differ. Writes
 * then change the lines in memory and call save(), which rewrites the whole file and notes its new
 * time and size. load() passes the bytes through decoding and a damage check to parse(), or to
 * setAside() when they cannot be settings.
 */
#include "tinifile.h"

#include "wholefile.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcIniFile, "quorvel.settings")

namespace Quorvel {

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString TIniFile::UserSettingsFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("QuorvelMS/Quorvel.ini"));
}

// `ok` is written in every case and must not be null. "2" and "-1" are true, "0" is false, and an
// empty text fails the number conversion and sets `ok` to false.
bool TIniFile::ParseBool(const QString &text, bool *ok)
{
    const QString word = text.trimmed().toUpper();
    *ok = true;
    if (word == u"TRUE" || word == u"YES" || word == u"Y")
        return true;
    if (word == u"FALSE" || word == u"NO" || word == u"N")
        return false;
    const long long number = word.toLongLong(ok);
    return *ok && number != 0;
}

void TIniFile::reloadIfChanged()
{
    const QFileInfo info(fileName_);
    if (!info.exists()) {
        // A file that has vanished empties the store. When it was already missing the sections
        // stay, so a value whose write failed can still be read back in this run.
        if (existed_ || !loaded_) {
            sections_.clear();
            existed_ = false;
            loaded_ = true;
        }
        return;
    }
    // Both time and size are compared, since a change within the clock's resolution may leave the
    // time equal.
    if (loaded_ && existed_ && info.lastModified() == stamp_ && info.size() == size_)
        return;
    load();
}

namespace {

// Why the file is no settings file, or empty when it may be one: an INI file
// is text, so a control character other than a tab or a line end means
// binary data or a broken file.
QString damage(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n')
            return QStringLiteral("it holds the control character U+%1")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    return QString();
}

// A file that is there but is too large or no regular file; one that cannot
// be opened for want of rights reads as no file, as before.
bool unusable(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0
           && (!S_ISREG(status.st_mode) || status.st_size > TIniFile::MaxFileBytes);
}

} // namespace

void TIniFile::load()
{
    sections_.clear();
    loaded_ = true;
    // Until the read succeeds the file counts as not there, so after a failed read that sets
    // nothing aside the next access tries again.
    existed_ = false;
    QByteArray bytes;
    QString problem;
    if (!WholeFile::Read(fileName_, MaxFileBytes, &bytes, &problem)) {
        // setAside() puts the file name into its message itself, so the name and the two
        // characters after it are cut from this one.
        if (unusable(fileName_))
            setAside(problem.mid(fileName_.size() + 2));
        return;
    }
    const QFileInfo info(fileName_);
    existed_ = true;
    stamp_ = info.lastModified();
    size_ = info.size();

    // Files written on the institute's old workstations are in Windows-1252;
    // take UTF-8 when the bytes are valid UTF-8, else that code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding counts a sequence cut off at the end as an error, so such bytes also go
    // to Windows-1252.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Windows1252::Decode(bytes);
    // Left in place, the mark would stand before a "[" on the first line and hide that section
    // header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    problem = damage(text);
    if (!problem.isEmpty()) {
        setAside(problem);
        return;
    }
    parse(text);
}

void TIniFile::parse(const QString &text)
{
    sections_.append(Section{});
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        // split() yields an empty last piece after a final line end: "a=1\n" gives "a=1" and "".
        // Keeping it would add a blank line when the file is rewritten.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            sections_.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}, false});
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype equals = raw.indexOf(u'=');
        // The first equals sign splits, so "a=b=c" has the value "b=c". A line without a key, such
        // as "=x" or "note", keeps only its raw text and is written back from it. A "#" does not
        // start a comment here: "#a=1" has the key "#a".
        if (!trimmed.isEmpty() && !trimmed.startsWith(u';') && equals > 0) {
            line.key = raw.left(equals).trimmed();
            line.value = raw.mid(equals + 1).trimmed();
        }
        sections_.last().lines.append(line);
    }
}

// The damaged file keeps its bytes under a name of its own and the store
// starts empty; the next write makes a new file from the defaults.
void TIniFile::setAside(const QString &reason)
{
    sections_.clear();
    const QString aside =
        fileName_ + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (::rename(QFile::encodeName(fileName_).constData(), QFile::encodeName(aside).constData()) == 0) {
        // With existed_ false the missing file counts as already known, and the store stays empty
        // without another load.
        existed_ = false;
        recoveryMessage_ = QStringLiteral("The settings file %1 could not be read (%2). It has been moved to %3, "
                                          "and the defaults are used.")
                               .arg(fileName_, reason, aside);
    } else {
        // Left where it is, it is not read again until it changes.
        const QString why = qt_error_string(errno);
        const QFileInfo info(fileName_);
        existed_ = true;
        stamp_ = info.lastModified();
        size_ = info.size();
        recoveryMessage_ = QStringLiteral("The settings file %1 could not be read (%2) and cannot be moved aside (%3); "
                                          "the defaults are used.")
                               .arg(fileName_, reason, why);
    }
    qCWarning(lcIniFile).noquote() << recoveryMessage_;
}

void TIniFile::save()
{
    QByteArray out;
    bool first = true;
    for (const Section &section : std::as_const(sections_)) {
        if (section.name.isEmpty() && section.lines.isEmpty())
            continue;
        // Only the lines before the first header have no header; a "[]"
        // further down keeps its own, or its keys would join the section above.
        if (&section != &sections_.first() || !section.name.isEmpty()) {
            // The blank line is not stored as a line, so a section stays marked as added and gets
            // it again on later saves, until a reload reads it as part of the section above.
            if (section.added && !first && !out.endsWith("\n\n"))
                out += "\n";
            out += '[' + section.name.toUtf8() + "]\n";
        }
        for (const Line &line : section.lines) {
            if (line.key.isEmpty())
                out += line.raw.toUtf8() + '\n';
            else
                out += line.key.toUtf8() + '=' + line.value.toUtf8() + '\n';
        }
        first = false;
    }

    const QFileInfo info(fileName_);
    if (!QDir().mkpath(info.absolutePath()))
        throw IniWriteError(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()).toStdString());
    QString error;
    if (!WholeFile::Write(fileName_, out, &error))
        throw IniWriteError(QStringLiteral("Cannot write %1").arg(error).toStdString());
    // Noting the new time and size keeps the next access from taking this write for a change from
    // outside.
    const QFileInfo written(fileName_);
    existed_ = true;
    stamp_ = written.lastModified();
    size_ = written.size();
}

TIniFile::Section *TIniFile::findSection(const QString &name)
{
    // The first match wins, so a second section of the same name is not searched. The pointer is
    // into sections_ and holds only until that list is changed or reloaded.
    for (Section &section : sections_)
        if (!section.name.isEmpty() && section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    return nullptr;
}

TIniFile::Line *TIniFile::findLine(const QString &section, const QString &key)
{
    Section *found = findSection(section);
    if (!found)
        return nullptr;
    for (Line &line : found->lines)
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
            return &line;
    return nullptr;
}

bool TIniFile::SectionExists(const QString &section)
{
    reloadIfChanged();
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key)
{
    reloadIfChanged();
    return findLine(section, key) != nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    reloadIfChanged();
    const Line *line = findLine(section, key);
    return line ? line->value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    reloadIfChanged();
    const Line *line = findLine(section, key);
    // A missing key gives the default, while a key with an empty value throws.
    if (!line)
        return defaultValue;
    bool ok = false;
    const bool value = ParseBool(line->value, &ok);
    if (!ok)
        throw IniReadError(QStringLiteral("'%1' is not a valid boolean value (key \"%2\" in section [%3] of %4)")
                               .arg(line->value, key, section, fileName_).toStdString());
    return value;
}

bool TIniFile::ReadBoolOrRepair(const QString &section, const QString &key, bool defaultValue)
{
    try {
        return ReadBool(section, key, defaultValue);
    } catch (const IniReadError &error) {
        qCWarning(lcIniFile).noquote() << error.what() << "- the default"
                                       << (defaultValue ? "TRUE" : "FALSE") << "is used and written instead";
    }
    WriteBool(section, key, defaultValue);
    return defaultValue;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    bool ok = false;
    // Text out of the range of int fails as well: "3000000000" gives the default.
    const int value = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    reloadIfChanged();
    // A line break in a value would split it into two lines of the file.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    if (Line *line = findLine(section, key)) {
        line->value = clean;
    } else {
        Section *target = findSection(section);
        if (!target) {
            sections_.append(Section{section, {}, true});
            target = &sections_.last();
        }
        // New keys go behind the last key, before trailing blank lines.
        qsizetype at = target->lines.size();
        // With the lines "a=1", "", "" the loop goes from 3 to 1, and the new key lands directly
        // below "a=1". A comment line stops it, as its raw text is not blank.
        while (at > 0 && target->lines.at(at - 1).key.isEmpty() && target->lines.at(at - 1).raw.trimmed().isEmpty())
            --at;
        target->lines.insert(at, Line{key, clean, QString()});
    }
    save();
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    reloadIfChanged();
    Section *found = findSection(section);
    if (!found)
        return;
    // Repeated keys all go; removing just the first would let the next one answer reads.
    const auto removed = found->lines.removeIf([&](const Line &line) {
        return !line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0;
    });
    if (removed)
        save();
}

void TIniFile::EraseSection(const QString &section)
{
    reloadIfChanged();
    // Sections of the same name all go, where the lookups see only the first.
    const auto removed = sections_.removeIf([&](const Section &s) {
        return !s.name.isEmpty() && s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    if (removed)
        save();
}

} // namespace Quorvel
