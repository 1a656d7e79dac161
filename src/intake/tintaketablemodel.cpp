/*
 * Serves the received samples to a view as a flat table, one sample per row. SetSamples replaces
 * the whole list; data() then answers from it, with text, colour and tooltip worked out by static
 * helpers that look only at the sample they are given. The extra roles carry the id, the problems,
 * the second-copy flag and a sort key, so that a proxy or window need not parse cell text.
 */
#include "tintaketablemodel.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>

namespace Quorvel::Intake {

void TIntakeTableModel::SetSamples(QList<TReceivedSample> samples)
{
    // The reset makes attached views drop their selection, so a caller that wants to keep it has
    // to save the ids first.
    beginResetModel();
    samples_ = std::move(samples);
    endResetModel();
}

int TIntakeTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(samples_.size());
}

int TIntakeTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TIntakeTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= samples_.size())
        return QVariant();
    const TReceivedSample &sample = samples_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return text(sample, index.column());
    case Qt::BackgroundRole: return background(sample);
    case Qt::ToolTipRole: {
        const QString why = explanation(sample);
        return why.isEmpty() ? QVariant() : QVariant(why);
    }
    case IdRole: return sample.Id;
    case ProblemsRole: return sample.Record.Problems;
    case SecondCopyRole: return sample.SecondCopy;
    case SortRole:
        // The key is the UTC time with milliseconds, while the cell shows local minutes; at this
        // fixed width, text order is time order. The id is padded to 19 digits, the longest a
        // qint64 has, so that at equal times id 9 sorts before id 10.
        if (index.column() == ReceivedColumn)
            return sample.ReceivedAt.toString(Qt::ISODateWithMs) + QStringLiteral(" %1").arg(sample.Id, 19, 10, QChar(u'0'));
        return text(sample, index.column());
    }
    return QVariant();
}

QVariant TIntakeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KindColumn: return tr("Kind");
    case SampleColumn: return tr("Sample name");
    case SubmitterColumn: return tr("Submitter");
    case GroupColumn: return tr("Group");
    case FormulaColumn: return tr("Formula");
    case FormFileColumn: return tr("Form file");
    case ReceivedColumn: return tr("Received at");
    case StateColumn: return tr("State");
    }
    return QVariant();
}

QString TIntakeTableModel::text(const TReceivedSample &sample, int column)
{
    const TIntakeRecord &r = sample.Record;
    switch (column) {
    case KindColumn: return IntakeKindName(r.Kind).toUpper();
    case SampleColumn: return r.SampleName;
    case SubmitterColumn: return QStringList{r.FirstName, r.Surname}.join(u' ').trimmed();
    case GroupColumn: return r.Group;
    case FormulaColumn: return r.Formula;
    // Without a stem, as on a cut-off vial label, the name of the file that was read stands in.
    case FormFileColumn: return r.FileStem.isEmpty() ? QFileInfo(r.File).fileName() : r.FileStem;
    case ReceivedColumn: return sample.ReceivedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case StateColumn: return SampleStateText(sample.State);
    }
    return QString();
}

QVariant TIntakeTableModel::background(const TReceivedSample &sample)
{
    // Problems are tested first: a second copy that also has problems is red, and its tooltip
    // gives both reasons.
    if (!sample.Record.Problems.isEmpty())
        return QBrush(QColor(0xff, 0xc8, 0xc8));
    if (sample.SecondCopy)
        return QBrush(QColor(0xff, 0xf0, 0xa0));
    return QVariant();
}

QString TIntakeTableModel::explanation(const TReceivedSample &sample)
{
    QStringList lines = sample.Record.Problems;
    if (sample.SecondCopy)
        lines << tr("A second copy of this form: the same form file was received before.");
    return lines.join(u'\n');
}

} // namespace Quorvel::Intake
