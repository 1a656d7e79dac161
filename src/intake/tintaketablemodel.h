#pragma once

#include "tintakelist.h"

#include <QAbstractTableModel>

namespace Quorvel::Intake {

// The received samples as the department window lists them: problems on a
// red background, a second copy of a form on a yellow one, each with a
// tooltip that says why.
class TIntakeTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { KindColumn, SampleColumn, SubmitterColumn, GroupColumn, FormulaColumn, FormFileColumn,
                  ReceivedColumn, StateColumn, ColumnCount };
    // SortRole orders samples received in the same instant by their arrival.
    enum Role { IdRole = Qt::UserRole + 1, ProblemsRole, SecondCopyRole, SortRole };

    using QAbstractTableModel::QAbstractTableModel;

    void SetSamples(QList<TReceivedSample> samples);
    const TReceivedSample &Sample(int row) const { return samples_.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QString text(const TReceivedSample &sample, int column);
    static QVariant background(const TReceivedSample &sample);
    static QString explanation(const TReceivedSample &sample);

    QList<TReceivedSample> samples_;
};

} // namespace Quorvel::Intake
