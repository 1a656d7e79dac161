/*
 * Reads a small semicolon-separated file into memory and answers lookups from it. Open checks the
 * header row against the field list and brings each data row to the same number of columns, which
 * the reading methods rely on. Locate builds an index for a column at its first use and moves the
 * current row, from which Value, Text and Integer then read.
 */
#include "csvtable.h"

#include "wholefile.h"

#include <charconv>
#include <stdexcept>

namespace MS {

namespace {

std::string_view trimmed(std::string_view s)
{
    // The cast keeps bytes of UTF-8 letters from counting as negative, and so as blanks, where
    // char is signed.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// A field may be written in double quotes; a doubled quote inside stands for one.
std::string unquoted(std::string_view field)
{
    // Quotes are removed only as an outer pair, and the length test keeps a lone quote from
    // serving as both ends. The field "a""b" gives a"b, while a"b without outer quotes stays as it
    // is.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        std::string out;
        field = field.substr(1, field.size() - 2);
        for (size_t i = 0; i < field.size(); ++i) {
            out.push_back(field[i]);
            if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"')
                ++i;
        }
        return out;
    }
    return std::string(field);
}

std::vector<std::string> splitLine(std::string_view line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    bool quoted = false;
    // Runs one step past the end so that the last field is stored as well: a;;b gives three
    // fields, the middle one empty, and a; gives two.
    for (size_t i = 0; i <= line.size(); ++i) {
        // A doubled quote switches twice and so leaves the state as it was.
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == ';' && !quoted)) {
            std::string value = unquoted(line.substr(start, i - start));
            // Counts bytes after unquoting; a longer value is cut, not refused.
            if (value.size() > CsvTable::MaxFieldLength)
                value.resize(CsvTable::MaxFieldLength);
            fields.push_back(std::move(value));
            start = i + 1;
        }
    }
    return fields;
}

[[noreturn]] void fail(const QString &fileName, const QString &what)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, what).toStdString());
}

} // namespace

CsvTable::CsvTable(const QString &fieldList) : fields_(fieldList.split(u';'))
{
}

void CsvTable::Open(const QString &fileName)
{
    // Done first, so a failed Open leaves the table closed and empty; open_ is set only at the
    // very end.
    Close();
    fileName_ = fileName;
    QByteArray content;
    QString error;
    if (!Quorvel::WholeFile::Read(fileName, MaxFileBytes, &content, &error))
        throw std::runtime_error(error.toStdString());
    std::string_view text(content.constData(), static_cast<size_t>(content.size()));

    bool header = true;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines are counted too, so that an error names the line as an editor shows it.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (trimmed(line).empty())
            continue;
        std::vector<std::string> values = splitLine(line);
        if (header) {
            QStringList names;
            for (const std::string &v : values)
                names << QString::fromStdString(std::string(trimmed(v)));
            // The order of the columns counts, their case and surrounding blanks do not. Data
            // values, unlike these names, keep their blanks.
            if (names.join(u';').compare(fields_.join(u';'), Qt::CaseInsensitive) != 0)
                fail(fileName, QStringLiteral("line %1: header row \"%2\" does not match \"%3\"")
                                   .arg(lineNumber).arg(names.join(u';'), fields_.join(u';')));
            header = false;
            continue;
        }
        // Short rows are filled up with empty values and surplus fields are dropped, so every
        // column of the field list can be read in every row.
        values.resize(fields_.size());
        rows_.push_back(std::move(values));
    }
    if (header)
        fail(fileName, QStringLiteral("the header row is missing"));
    indexes_.assign(fields_.size(), Index());
    indexed_.assign(fields_.size(), false);
    current_ = 0;
    open_ = true;
}

void CsvTable::Close()
{
    rows_.clear();
    indexes_.clear();
    indexed_.clear();
    current_ = 0;
    open_ = false;
}

int CsvTable::ColumnIndex(QStringView name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (name.compare(fields_[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const CsvTable::Index &CsvTable::IndexOf(int column)
{
    if (!indexed_[column]) {
        Index &index = indexes_[column];
        // try_emplace keeps the first entry, so of equal values the lowest row wins: A, B, A in
        // rows 0 to 2 gives A at 0 and B at 1.
        for (int row = 0; row < RowCount(); ++row)
            index.try_emplace(rows_[row][column], row);
        indexed_[column] = true;
    }
    return indexes_[column];
}

bool CsvTable::Locate(int column, std::string_view value)
{
    if (column < 0 || rows_.empty())
        return false;
    const Index &index = IndexOf(column);
    const auto found = index.find(value);
    // On a miss the current row stays where it was.
    if (found == index.end())
        return false;
    current_ = found->second;
    return true;
}

void CsvTable::Next()
{
    // A loop cannot see the end from this call, so it has to count against RowCount. An empty
    // table stays at 0.
    if (current_ + 1 < RowCount())
        ++current_;
}

const std::string &CsvTable::Value(int column) const
{
    return ValueAt(current_, column);
}

const std::string &CsvTable::ValueAt(int row, int column) const
{
    // Static because a reference to it is returned. An unknown column (-1) or row reads as empty
    // text; a column beyond the field list is not caught here.
    static const std::string empty;
    if (column < 0 || row < 0 || row >= RowCount())
        return empty;
    return rows_[row][column];
}

QString CsvTable::Text(int column) const
{
    return QString::fromUtf8(Value(column));
}

int CsvTable::Integer(int column) const
{
    const std::string_view text = trimmed(Value(column));
    int value = 0;
    const char *begin = text.data();
    // from_chars accepts a minus but no plus, so the plus is stepped over: +12 gives 12.
    if (!text.empty() && text.front() == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The number must use up the whole text: 12x stops at the x and fails, as do an empty text and
    // a value too large for int. An unknown column reads as empty and therefore also ends here.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        fail(fileName_, QStringLiteral("'%1' is not a valid integer value for %2")
                            .arg(QString::fromStdString(std::string(text)), fields_.value(column)));
    return value;
}

} // namespace MS
