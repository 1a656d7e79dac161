#include "tviallabel.h"

#include <QRegularExpression>
#include <QStringList>

namespace Quorvel::Intake {

namespace {

const QLatin1String Marker("separate and fix on sample");

bool isReturnNote(const QString &line)
{
    return line == u"Please return sample!" || line == u"No Return!";
}

// The pieces of a line of laid-out page text: texts set apart by wide gaps.
QStringList piecesOf(const QString &line)
{
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    return line.trimmed().split(gap, Qt::SkipEmptyParts);
}

} // namespace

std::optional<TIntakeRecord> TVialLabel::FromPageText(const QString &text, TIntakeKind kind)
{
    // Laid out, the label reads: "Surname, First name"; the group code, the
    // sample name and the marker on one line; the return note.
    const QStringList lines = text.split(u'\n');
    const qsizetype marker = lines.indexOf(QRegularExpression(QStringLiteral(".*") + Marker + QStringLiteral("\\s*")));
    if (marker < 0)
        return std::nullopt;
    TIntakeRecord record;
    record.Kind = kind;
    QStringList pieces = piecesOf(lines[marker]);
    pieces.removeAll(Marker);
    const QString name = marker > 0 ? lines[marker - 1].trimmed() : QString();
    const qsizetype comma = name.indexOf(QStringLiteral(", "));
    const bool noteFollows = marker + 1 < lines.size() && isReturnNote(lines[marker + 1].trimmed());
    if (pieces.size() != 2 || comma < 0 || !noteFollows) {
        record.Problems << QStringLiteral("the vial label's text cannot be read");
        return record;
    }
    record.Group = pieces[0];
    record.SampleName = pieces[1];
    record.Surname = name.left(comma);
    record.FirstName = name.mid(comma + 2);
    return record;
}

} // namespace Quorvel::Intake
