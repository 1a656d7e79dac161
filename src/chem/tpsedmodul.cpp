/*
 * Loads the element and isotope tables and answers questions about them through one cursor per
 * table. A Locate call moves a cursor and the plain readers then report the current row, so
 * locating must come first and another lookup in between changes what they return. Converted
 * isotope numbers, natural masses and element symbols are kept per row after their first use. The
 * object constructed last is the one Instance hands out.
 */
#include "tpsedmodul.h"

#include "orderlystop.h"
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace MS {

namespace {

TPSEDModul *theInstance = nullptr;

// Gives exactly one byte per character, so lengths match the QString; a character above 255
// becomes '?'.
char latin1(QChar c)
{
    return c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
}

// Symbols are short: this stays in std::string's inline buffer.
std::string latin1(const QString &text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text)
        out.push_back(latin1(c));
    return out;
}

const QString elementFields = QStringLiteral("ELEMOZ;ELEMSYM;ELEMNAME;NOISO;ELEMTYPE");
const QString isotopeFields = QStringLiteral("INDEX;ISOOZ;ISO;ISOSYM;ISOMASS;ISOABUNDAN;ISOVAL;ISODBE");

} // namespace

TPSEDModul::TPSEDModul(const QString &folder)
    : ElementDataBase(elementFields), IsotopDataBase(isotopeFields)
{
    const QString decimalPoint = QLocale::system().decimalPoint();
    DecimalChar = decimalPoint.isEmpty() ? QChar(u'.') : decimalPoint.front();

    const QDir dir(folder.isEmpty() ? Quorvel::ProgramFolder::Path() : folder);
    const QString isotopeFile = folder.isEmpty() ? Quorvel::ProgramFolder::DataFile(QStringLiteral("ISOTOPE.csv"))
                                                 : dir.filePath(QStringLiteral("ISOTOPE.csv"));
    const QString elementFile = folder.isEmpty() ? Quorvel::ProgramFolder::DataFile(QStringLiteral("ELEMENTE.csv"))
                                                 : dir.filePath(QStringLiteral("ELEMENTE.csv"));
    if (!QFileInfo::exists(isotopeFile))
        Quorvel::OrderlyStop::Request(QStringLiteral("missing 'ISOTOPE.csv' - program must terminate!"),
                                      QStringLiteral("Error"));
    if (!QFileInfo::exists(elementFile))
        Quorvel::OrderlyStop::Request(QStringLiteral("missing 'ELEMENT.csv' - program must terminate!"),
                                      QStringLiteral("Error"));
    IsotopDataBase.Open(isotopeFile);
    ElementDataBase.Open(elementFile);

    // Columns are resolved once here, after Open, and used by index in the later lookups.
    colElemSym_ = ElementDataBase.ColumnIndex(u"ElemSym");
    colElemName_ = ElementDataBase.ColumnIndex(u"ElemName");
    colNoIso_ = ElementDataBase.ColumnIndex(u"NoIso");
    colIsoSym_ = IsotopDataBase.ColumnIndex(u"IsoSym");
    colIsoMass_ = IsotopDataBase.ColumnIndex(u"IsoMass");
    colIsoAbundan_ = IsotopDataBase.ColumnIndex(u"IsoAbundan");
    colIndex_ = IsotopDataBase.ColumnIndex(u"Index");
    colIso_ = IsotopDataBase.ColumnIndex(u"Iso");
    // The per-row stores get their size once the row counts are known, with at least one slot even
    // for an empty table. They are not resized afterwards, so references into them stay valid.
    isotopeNumbers_.resize(static_cast<size_t>(std::max(1, IsotopDataBase.RowCount())));
    naturalMasses_.resize(static_cast<size_t>(std::max(1, ElementDataBase.RowCount())));
    elementSymbols_.resize(naturalMasses_.size());
    // Needs the opened element table and colElemSym_.
    IndexElementSymbols();
    // Set last, so a constructor that throws does not leave Instance pointing at a half-built
    // object.
    theInstance = this;
}

TPSEDModul::~TPSEDModul()
{
    // A newer object may have taken over as the instance; destroying the older one must not clear
    // it.
    if (theInstance == this)
        theInstance = nullptr;
}

TPSEDModul &TPSEDModul::Instance()
{
    // Callers that can do without the tables ask HasInstance first.
    if (!theInstance)
        throw std::logic_error("the element tables are not loaded");
    return *theInstance;
}

bool TPSEDModul::HasInstance()
{
    return theInstance != nullptr;
}

void TPSEDModul::IndexElementSymbols()
{
    symbolRowsComplete_ = colElemSym_ >= 0;
    for (int row = 0; row < ElementDataBase.RowCount() && symbolRowsComplete_; ++row) {
        const std::string &symbol = ElementDataBase.ValueAt(row, colElemSym_);
        // A symbol that does not fit is skipped without harm, because LocateElement searches the
        // table for those. A refused Add ends the loop and clears the flag, and from then on every
        // lookup goes to the table.
        if (ShortSymbolIndex::Fits(symbol))
            symbolRowsComplete_ = symbolRows_.Add(symbol, row);
    }
}

bool TPSEDModul::LocateElement(const QString &symbol)
{
    if (symbol.size() <= 3) { // no string on the heap for the symbols the parser asks for
        char bytes[3];
        for (qsizetype i = 0; i < symbol.size(); ++i)
            bytes[i] = latin1(symbol[i]);
        // The view points into the local array, which outlives the call.
        return LocateElement(std::string_view(bytes, static_cast<size_t>(symbol.size())));
    }
    return LocateElement(std::string_view(latin1(symbol)));
}

bool TPSEDModul::LocateElement(std::string_view symbol)
{
    // Every short symbol of the table is in the index; a longer one is looked
    // up in the table itself.
    if (!symbolRowsComplete_ || !ShortSymbolIndex::Fits(symbol))
        return ElementDataBase.Locate(colElemSym_, symbol);
    return ElementDataBase.MoveTo(symbolRows_.Find(symbol));
}

bool TPSEDModul::LocateIsotope(const QString &symbol)
{
    return IsotopDataBase.Locate(colIsoSym_, latin1(symbol));
}

const TPSEDModul::RowNumbers &TPSEDModul::CurrentIsotopeNumbers() const
{
    RowNumbers &numbers = isotopeNumbers_[static_cast<size_t>(IsotopDataBase.CurrentRow())];
    // Filled through a local copy: if TableFloat throws, the slot stays unconverted and the next
    // read tries, and fails, again.
    if (!numbers.converted) {
        RowNumbers converted;
        converted.mass = TableFloat(IsotopDataBase.Value(colIsoMass_));
        converted.abundance = TableFloat(IsotopDataBase.Value(colIsoAbundan_));
        converted.isotope = IsotopDataBase.Integer(colIso_);
        converted.converted = true;
        numbers = converted;
    }
    return numbers;
}

double TPSEDModul::IsotopeMass() const
{
    return CurrentIsotopeNumbers().mass;
}

double TPSEDModul::IsotopeAbundance() const
{
    return CurrentIsotopeNumbers().abundance;
}

int TPSEDModul::IsotopeIndex() const
{
    return IsotopDataBase.Integer(colIndex_);
}

int TPSEDModul::IsotopeNumber() const
{
    return CurrentIsotopeNumbers().isotope;
}

QString TPSEDModul::ElementName() const
{
    return ElementDataBase.Text(colElemName_);
}

int TPSEDModul::IsotopeCount() const
{
    return ElementDataBase.Integer(colNoIso_);
}

void TPSEDModul::NextIsotope()
{
    IsotopDataBase.Next();
}

int TPSEDModul::LocateIsotopeBlock(const QString &symbol)
{
    if (!LocateElement(symbol))
        return -1;
    // Read from the element row that was just located. The isotope cursor moves only afterwards,
    // and both cursors stay where this method leaves them.
    const int noIso = IsotopeCount();
    if (!LocateIsotope(symbol))
        return -1;
    const int remaining = IsotopDataBase.RowCount() - IsotopDataBase.CurrentRow();
    // With 300 rows, the cursor on row 298 (counted from 0) and a NOISO of 5, two rows remain and
    // 2 is returned; a negative NOISO gives 0.
    return std::max(0, std::min(noIso, remaining));
}

const QString &TPSEDModul::CurrentElementSymbol()
{
    QString &symbol = elementSymbols_[static_cast<size_t>(ElementDataBase.CurrentRow())];
    // A null string marks a symbol not yet made.
    if (symbol.isNull())
        symbol = ElementDataBase.Text(colElemSym_);
    return symbol;
}

TPSEDModul::TBlockMasses TPSEDModul::NaturalMasses(const QString &symbol)
{
    if (!LocateElement(symbol))
        return {};
    // The slot belongs to the element row just located. A kept result returns without touching the
    // isotope cursor, while a first call leaves it past the block, so callers must not count on
    // its position. A block that was not found is kept as well.
    KeptMasses &kept = naturalMasses_[static_cast<size_t>(ElementDataBase.CurrentRow())];
    if (!kept.known) {
        kept.masses = WalkNaturalBlock(symbol);
        kept.known = true;
    }
    return kept.masses;
}

TPSEDModul::TBlockMasses TPSEDModul::WalkNaturalBlock(const QString &symbol)
{
    TBlockMasses result;
    const int steps = LocateIsotopeBlock(symbol);
    if (steps < 0)
        return result;
    result.found = true;
    // The first row seeds the most abundant and the lightest mass, so both are set even when no
    // rows are walked.
    double bestAbundance = IsotopeAbundance();
    result.iupac = IsotopeMass();
    result.lowest = result.iupac;
    long double weighted = 0;
    long double abundanceSum = 0;
    for (int i = 0; i < steps; ++i) {
        const double mass = IsotopeMass();
        const double abundance = IsotopeAbundance();
        // Strictly greater, so on equal abundances the earlier row wins. Masses 10 and 11 with
        // abundances 20 and 80 give iupac 11, lowest 10 and average (200 + 880) / 100 = 10.8.
        if (abundance > bestAbundance) {
            bestAbundance = abundance;
            result.iupac = mass;
        }
        if (mass < result.lowest)
            result.lowest = mass;
        weighted += static_cast<long double>(mass) * abundance;
        abundanceSum += abundance;
        NextIsotope();
    }
    // Dividing by the sum makes percent and fractions equivalent; an element without abundances
    // gets 0.
    result.average = abundanceSum == 0 ? 0.0 : static_cast<double>(weighted / abundanceSum);
    return result;
}

double TPSEDModul::TableFloat(const std::string &text) const
{
    // The first "." or "," is the decimal separator whichever the locale uses.
    std::string number = text;
    // std::from_chars ignores the locale and accepts neither a comma, leading blanks nor a plus
    // sign, so these are dealt with first: " +12,011 " is read as 12.011.
    const size_t separator = number.find_first_of(".,");
    if (separator != std::string::npos)
        number[separator] = '.';
    size_t begin = 0, end = number.size();
    while (begin < end && static_cast<unsigned char>(number[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(number[end - 1]) <= ' ')
        --end;
    if (begin < end && number[begin] == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data() + begin, number.data() + end, value);
    // The whole text must be consumed. In "1.234,5" only the first separator is replaced, so
    // parsing stops at the comma and the text is refused, as is a blank one.
    if (begin == end || ec != std::errc() || ptr != number.data() + end)
        throw std::runtime_error("'" + text + "' is not a valid floating point value");
    return value;
}

} // namespace MS
