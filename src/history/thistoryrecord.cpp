#include "thistoryrecord.h"

#include <QVariant>
#include <cstdio>
#include <ctime>

namespace Quorvel::History::Record {

namespace {

// A step is written down before it begins: a program that dies during it
// leaves "counting" (2) or "mailing", which read as unknown.
constexpr int CountingValue = 2;
constexpr int StampedValue = 3; // older versions read it as unknown
const QString MailingText = QStringLiteral("mailing");

} // namespace

const QString ColumnsBefore = QStringLiteral(
    "\"id\", \"kind\", \"sample_name\", \"file_stem\", \"issued_at\", \"name_id\", \"internal\", \"counted\", "
    "\"mail_state\", \"pdf_file\"");
const QString Columns = ColumnsBefore + QStringLiteral(", \"form_key\"");

int CountValue(TCountState state)
{
    switch (state) {
    case TCountState::Counted: return 1;
    case TCountState::Unknown: return CountingValue;
    case TCountState::OnlyStamped: return StampedValue;
    case TCountState::NotCounted: break;
    }
    return 0;
}

TCountState CountState(int value)
{
    switch (value) {
    case 0: return TCountState::NotCounted;
    case 1: return TCountState::Counted;
    case StampedValue: return TCountState::OnlyStamped;
    }
    return TCountState::Unknown;
}

QString MailText(TMailState state)
{
    return state == TMailState::Unknown ? MailingText : MailStateText(state);
}

TMailState MailState(const QString &text)
{
    return text == MailingText ? TMailState::Unknown : MailStateFromText(text);
}

QString TimeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Reads the times the store writes digit by digit: the general ISO reader
// costs more than the rest of a record, and a long history is read whole.
// Anything else goes to the general reader.
QDateTime TimeFrom(const QString &text)
{
    static constexpr int Length = 24;
    const auto number = [&text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (text.size() == Length && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' && text.at(13) == u':'
        && text.at(16) == u':' && text.at(19) == u'.' && text.at(23) == u'Z') {
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The C library's conversion: Qt's own takes several times as long, and
// Find converts the time of every form it reads.
QString LocalMinuteText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const std::time_t seconds = std::time_t(time.toSecsSinceEpoch());
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return QString::fromLatin1(text);
}

THistoryEntry EntryFrom(const QSqlQuery &query)
{
    THistoryEntry entry;
    entry.Id = query.value(0).toLongLong();
    entry.Kind = Issuing::FormKindFromText(query.value(1).toString()).value_or(Issuing::TFormKind::MS);
    entry.SampleName = query.value(2).toString();
    entry.FileStem = query.value(3).toString();
    entry.IssuedAt = TimeFrom(query.value(4).toString());
    entry.NameID = query.value(5).toString();
    entry.Internal = query.value(6).toBool();
    entry.Count = CountState(query.value(7).toInt());
    entry.Mail = MailState(query.value(8).toString());
    entry.PdfFile = query.value(9).toString();
    entry.FormKey = query.value(10).toString();
    return entry;
}

} // namespace Quorvel::History::Record
