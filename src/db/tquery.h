#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace Quorvel::Db {

class TConnection;

// A query that keeps its SQL text (and bound values) while the connection is
// closed and reopened, and can be activated again: the module's lookups and
// loaders replace the text, the connection re-activates the queries. Values
// reach the SQL only as bound parameters. Column names are checked: asking for
// a column the result does not have raises DatabaseError.
class TQuery
{
public:
    TQuery(const TConnection &connection, QStringList sql);

    // Replacing the SQL closes the previous result.
    void SetSQL(QStringList lines, QVariantMap parameters = {});
    const QStringList &SQL() const { return sql_; }
    QString SQLText() const { return sql_.join(u'\n'); }
    const QVariantMap &Parameters() const { return parameters_; }

    enum class TFetch {
        OnDemand, // rows are fetched as the cursor moves on, while the transaction it was opened in lasts
        AllRows   // every row is fetched at once: the result outlives the transaction it was read in
    };
    void Open(TFetch fetch = TFetch::OnDemand);
    void Close();
    bool Active() const { return query_.has_value(); }

    bool First();
    bool Next();
    bool Eof() const { return !Active() || !query_->isValid(); }

    struct LocateOptions {
        bool CaseInsensitive = false;
        bool PartialKey = false;
    };
    // Moves to the first row whose column matches; stays past the end (Eof)
    // when none does.
    bool Locate(const QString &column, const QString &value, LocateOptions options);

    // Text conversion of a column of the current row: NULL gives empty text.
    QString AsString(const QString &column) const;
    qint32 AsInteger(const QString &column) const;
    QVariant Value(const QString &column) const;
    bool IsNull(const QString &column) const;
    QSqlRecord Record() const;
    QSqlQuery &Query();

    static QString ValueText(const QVariant &value);

private:
    bool move(bool toFirst);
    int columnIndex(const QString &column) const;

    const TConnection &connection_;
    QStringList sql_;
    QVariantMap parameters_;
    std::optional<QSqlQuery> query_;
};

} // namespace Quorvel::Db
