#pragma once

#include "thistoryentry.h"
#include "thistorylisting.h"

#include <QAbstractTableModel>
#include <QList>
#include <exception>
#include <functional>
#include <optional>

namespace Quorvel::History {

class THistoryStore;

// The kept forms as the history window lists them, read from the store a
// page at a time: the first page when the listing changes, the next ones as
// the view scrolls to the end. Filtering and sorting are the store's, so that
// neither needs the whole history in memory.
class THistoryListModel : public QAbstractTableModel
{
public:
    enum Column { KindColumn, SampleColumn, StemColumn, IssuedColumn, UserColumn, CountedColumn, MailColumn, ColumnCount };
    static constexpr int IdRole = Qt::UserRole + 1;
    static constexpr int DefaultPageSize = 200;

    explicit THistoryListModel(THistoryStore &store, QObject *parent = nullptr);

    // Gets what the store could not read; the list then ends there.
    void SetErrorHandler(std::function<void(const std::exception &)> handler) { onError_ = std::move(handler); }
    void SetPageSize(int rows) { pageSize_ = rows; }

    const THistoryListing &Listing() const { return listing_; }
    // Shows the first page of the listing.
    void SetListing(const THistoryListing &listing);
    // Reads the listing again, as many rows as it showed.
    void Reload();
    // Reads pages until the entry is listed; its row, or -1 when the listing ends before it.
    int FetchUntil(qint64 id);

    const THistoryEntry &Entry(int row) const { return entries_.at(row); }
    // The text a cell shows.
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void restart(int rows);
    QList<THistoryEntry> readPage(int rows);

    THistoryStore &store_;
    THistoryListing listing_;
    QList<THistoryEntry> entries_;
    std::optional<THistoryCursor> cursor_; // where the rows read so far end
    bool atEnd_ = true;
    bool read_ = false; // nothing is read before the first Reload or SetListing
    int pageSize_ = DefaultPageSize;
    std::function<void(const std::exception &)> onError_;
};

} // namespace Quorvel::History
