#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace MS {

// A read-only table loaded whole from a ";"-separated text file whose first
// line names the columns. Like a dataset it has one current row: lookups
// move it and reads take their values from it.
class CsvTable
{
public:
    static constexpr int MaxFieldLength = 80;
    // The shipped isotope table has 10 KiB; a larger file (or anything that
    // is no regular file) is refused before it is read.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    explicit CsvTable(const QString &fieldList);

    // Reads the whole file. Throws std::runtime_error when it cannot be read
    // (missing, too large, no regular file) or its header row differs from
    // the field list.
    void Open(const QString &fileName);
    void Close();
    bool IsOpen() const { return open_; }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int CurrentRow() const { return current_; }

    // Column addressed by name without regard to case; -1 when unknown.
    int ColumnIndex(QStringView name) const;

    // Makes the first row whose column equals the value exactly current.
    bool Locate(int column, std::string_view value);
    // Steps to the next row; at the last row the cursor stays where it is.
    void Next();
    // Makes the row current; false (and no move) when there is no such row.
    bool MoveTo(int row)
    {
        if (row < 0 || row >= RowCount())
            return false;
        current_ = row;
        return true;
    }

    const std::string &Value(int column) const;
    const std::string &ValueAt(int row, int column) const;
    QString Text(int column) const;

    // Throws std::runtime_error naming the column when the text is no number.
    int Integer(int column) const;

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

    const Index &IndexOf(int column);

    QStringList fields_;
    QString fileName_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<Index> indexes_;
    std::vector<bool> indexed_;
    int current_ = 0;
    bool open_ = false;
};

} // namespace MS
