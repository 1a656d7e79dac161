/*
 * Turns SQL scripts into a model of the database they build. The constructor loads the scripts,
 * puts in the account names, keeps the statements for running and passes those outside the demo
 * file to read. That method sorts a statement by its opening words and fills the lists, leaving
 * tables to readTable and grants to readGrant. Recognition rests on regular expressions, not on a
 * full SQL parser, so the scripts must keep to the forms matched here. Names go through unquote
 * and routine bodies through FoldSource to get one comparable form. TRight works the other way and
 * turns a right back into SQL.
 */
#include "tinstitutelayout.h"

#include "databaseerror.h"
#include "tfirebirdscript.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Quorvel::Db {

namespace {

constexpr auto ci = QRegularExpression::CaseInsensitiveOption;
// The dot must match line breaks as well wherever a pattern spans a routine's body or a definition
// written over several lines.
constexpr auto ciDot = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// A letter outside the table comes back unchanged, so a report still shows something for it.
QString privilegeName(const QString &letter)
{
    static const QMap<QString, QString> names{{"S", "SELECT"},     {"I", "INSERT"},  {"U", "UPDATE"},
                                              {"D", "DELETE"},     {"R", "REFERENCES"}, {"X", "EXECUTE"},
                                              {"G", "USAGE"},      {"M", "MEMBERSHIP"}};
    return names.value(letter, letter);
}

// The lookup ignores case. Unlike privilegeName it gives an empty string for a name it does not
// know.
QString privilegeLetter(const QString &name)
{
    static const QMap<QString, QString> letters{{"SELECT", "S"},     {"INSERT", "I"},  {"UPDATE", "U"},
                                                {"DELETE", "D"},     {"REFERENCES", "R"}, {"EXECUTE", "X"},
                                                {"USAGE", "G"}};
    return letters.value(name.toUpper());
}

QString granteeText(const TRight &right)
{
    switch (right.GranteeType) {
    case TRight::Trigger:
        return QStringLiteral("TRIGGER \"%1\"").arg(right.Grantee);
    case TRight::Procedure:
        return QStringLiteral("PROCEDURE \"%1\"").arg(right.Grantee);
    default:
        // PUBLIC is a keyword and takes no USER before it. Account names go in unquoted, so the
        // server reads them as upper case.
        return right.Grantee == u"PUBLIC" ? right.Grantee : QStringLiteral("USER %1").arg(right.Grantee);
    }
}

// Tables need no keyword in GRANT and REVOKE, so the default is the quoted name alone: "INST", but
// PROCEDURE "P" for a procedure.
QString objectText(const TRight &right)
{
    switch (right.Type) {
    case TRight::ProcedureObject:
        return QStringLiteral("PROCEDURE \"%1\"").arg(right.Object);
    case TRight::Generator:
        return QStringLiteral("GENERATOR \"%1\"").arg(right.Object);
    case TRight::Exception:
        return QStringLiteral("EXCEPTION \"%1\"").arg(right.Object);
    default:
        return QStringLiteral("\"%1\"").arg(right.Object);
    }
}

// With a column the privilege is narrowed to it: U on NAME gives UPDATE ("NAME").
QString privilegeText(const TRight &right)
{
    const QString name = privilegeName(right.Privilege);
    return right.Column.isEmpty() ? name : QStringLiteral("%1 (\"%2\")").arg(name, right.Column);
}

// Splits at the commas outside parentheses and quotes.
QStringList topLevelItems(const QString &text)
{
    // For "ID" INTEGER, "SUM" NUMERIC(10,2) the second comma lies at depth 1, so the result has
    // two items. A doubled quote inside a literal closes and reopens it at once, which leaves the
    // state right. An empty piece at the end is dropped.
    QStringList items;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

// Follows Firebird's rule for identifiers: a quoted name keeps its case, an unquoted one is folded
// to upper case. So inst and "INST" give the same name, while "inst" stays different.
QString unquote(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

} // namespace

// Two rights are the same when their keys are. The grantee's type is part of the key because an
// account and a procedure may share a name, and the grant option because a right that can be
// passed on is a different one.
QString TRight::Key() const
{
    return QStringList{Grantee, QString::number(GranteeType), Privilege, Object, QString::number(Type), Column,
                       GrantOption ? QStringLiteral("1") : QStringLiteral("0")}
        .join(u'|');
}

QString TRight::Description() const
{
    // A grantee that is neither an account nor a procedure is worded as a trigger.
    const QString who = GranteeType == User ? Grantee
                        : GranteeType == Procedure ? QStringLiteral("procedure \"%1\"").arg(Grantee)
                                                   : QStringLiteral("trigger \"%1\"").arg(Grantee);
    if (Privilege == u"M")
        return QStringLiteral("%1 is a member of role %2").arg(who, Object);
    return QStringLiteral("%1 may %2 on %3%4")
        .arg(who, privilegeText(*this), objectText(*this), GrantOption ? QStringLiteral(" with grant option") : QString());
}

// Writes no grant option, and the rights collected by readGrant carry none.
QString TRight::GrantStatement() const
{
    return QStringLiteral("GRANT %1 ON %2 TO %3").arg(privilegeText(*this), objectText(*this), granteeText(*this));
}

QString TRight::RevokeStatement() const
{
    // For a membership the object is the role itself, so the statement has no ON part.
    if (Privilege == u"M")
        return QStringLiteral("REVOKE \"%1\" FROM %2").arg(Object, granteeText(*this));
    // Just an UPDATE limited to a column names that column; other privileges are revoked on the
    // object as a whole.
    if (Column.isEmpty() || Privilege != u"U")
        return QStringLiteral("REVOKE %1 ON %2 FROM %3").arg(privilegeName(Privilege), objectText(*this), granteeText(*this));
    return QStringLiteral("REVOKE %1 ON %2 FROM %3").arg(privilegeText(*this), objectText(*this), granteeText(*this));
}

QStringList TInstituteLayout::CreateFiles()
{
    // The order matters: catalogue rows need the tables of the schema, and grants come last
    // because they name objects created before them. The constructor reads in this order too.
    return {QStringLiteral("schema.sql"), MemberNumbersFile, CatalogueFile, CounterRowsFile, CountersFile,
            QStringLiteral("grants.sql")};
}

bool TInstituteLayout::IsAccountName(const QString &name)
{
    // One letter and up to 30 more characters make 31 at most. PUBLIC means everybody and SYSDBA
    // is the server's administrator, so neither can serve as an account of the program.
    static const QRegularExpression account(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    return account.match(name).hasMatch() && name != u"PUBLIC" && name != u"SYSDBA";
}

QString TInstituteLayout::FoldSource(QString source)
{
    // simplified comes first, so that the pattern finds AS at the very start. "AS", a line break
    // and "BEGIN" then folds to the same text as "BEGIN" alone. Blanks inside string literals are
    // folded as well.
    source = source.simplified();
    static const QRegularExpression leadingAs(QStringLiteral("^AS\\s+"), ci);
    return source.remove(leadingAs);
}

TInstituteLayout::TInstituteLayout(const QString &folder, const QString &reader, const QString &editor)
    : folder_(folder), reader_(reader), editor_(editor)
{
    // Checked before a file is touched, because both names are put into the statements unquoted.
    // The same name twice would merge the rights of reader and editor.
    if (!IsAccountName(reader) || !IsAccountName(editor) || reader == editor)
        throw DatabaseError(QStringLiteral("the account names must be two different upper-case names "
                                           "(letters, digits, '_', starting with a letter): %1, %2")
                                .arg(reader, editor));
    static const QRegularExpression editorName(QStringLiteral("\\bUSER\\s+QUORVELMAILER\\b"));
    // The word boundary at the end keeps this pattern off QUORVELMAILER, which starts with the
    // same letters.
    static const QRegularExpression readerName(QStringLiteral("\\bUSER\\s+QUORVEL\\b"));
    QStringList files = CreateFiles();
    files << DemoFile;
    for (const QString &file : files) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo(path).isFile())
            throw DatabaseError(QStringLiteral("missing %1 (the SQL files of the institute database)").arg(path));
        QStringList statements = TFirebirdScript::FileStatements(path);
        // The names are put in before read sees the statements, so the collected rights already
        // carry the real accounts.
        for (QString &s : statements) {
            s.replace(editorName, QStringLiteral("USER ") + editor);
            s.replace(readerName, QStringLiteral("USER ") + reader);
        }
        statements_.insert(file, statements);
        // The demo statements are kept for running but do not count as part of the layout, so a
        // database without demo data does not differ from it.
        if (file != DemoFile)
            for (const QString &s : std::as_const(statements))
                read(s, file);
    }
}

QStringList TInstituteLayout::Statements(const QString &file) const
{
    return statements_.value(file);
}

// The first pattern that fits decides. A statement that fits none adds nothing to the model, yet
// it stays in statements_ and runs with its file.
void TInstituteLayout::read(const QString &statement, const QString &file)
{
    static const QRegularExpression table(QStringLiteral(R"(^CREATE\s+TABLE\s+("\w+"|\w+))"), ci);
    static const QRegularExpression index(QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?INDEX\s+("\w+"|\w+))"), ci);
    static const QRegularExpression generator(QStringLiteral(R"(^CREATE\s+(GENERATOR|SEQUENCE)\s+("\w+"|\w+))"), ci);
    static const QRegularExpression exception(QStringLiteral(R"(^CREATE\s+OR\s+ALTER\s+EXCEPTION\s+("\w+"|\w+))"), ci);
    // The header ends at the first line holding nothing but AS; the lazy match stops there, and
    // the second group is the body after it. A procedure with AS on the same line as other text is
    // not recognised.
    static const QRegularExpression procedure(
        QStringLiteral(R"(^CREATE\s+OR\s+ALTER\s+PROCEDURE\s+("\w+"|\w+).*?\n\s*AS\s*\n(.*)$)"), ciDot);
    // Here the third group begins with AS itself. FoldSource takes it off, so triggers and
    // procedures end up in the same form.
    static const QRegularExpression trigger(
        QStringLiteral(R"(^CREATE\s+OR\s+ALTER\s+TRIGGER\s+("\w+"|\w+)\s+FOR\s+("\w+"|\w+).*?\n\s*(AS\s*\n.*)$)"), ciDot);
    static const QRegularExpression insert(QStringLiteral(R"(^INSERT\s+INTO\s+("\w+"|\w+))"), ci);
    // Inside the literal a doubled quote is content, so the match runs on to the first single one
    // that stands alone.
    static const QRegularExpression executeStatement(QStringLiteral(R"(EXECUTE\s+STATEMENT\s+'((?:[^']|'')*)')"), ci);
    static const QRegularExpression grant(QStringLiteral(R"(^GRANT\s)"), ci);

    QRegularExpressionMatch m;
    if ((m = table.match(statement)).hasMatch()) {
        readTable(statement, unquote(m.captured(1)));
    } else if ((m = index.match(statement)).hasMatch()) {
        indexes_.insert(unquote(m.captured(2)), statement);
    } else if ((m = generator.match(statement)).hasMatch()) {
        generators_ << unquote(m.captured(2));
    } else if ((m = exception.match(statement)).hasMatch()) {
        exceptions_ << unquote(m.captured(1));
    } else if ((m = procedure.match(statement)).hasMatch()) {
        procedures_ << TRoutineLayout{unquote(m.captured(1)), QString(), FoldSource(m.captured(2))};
    } else if ((m = trigger.match(statement)).hasMatch()) {
        triggers_ << TRoutineLayout{unquote(m.captured(1)), unquote(m.captured(2)), FoldSource(m.captured(3))};
    } else if ((m = insert.match(statement)).hasMatch() && file == CatalogueFile) {
        // The row is attached to a table already read, which is why the schema must come before
        // the catalogue. Rows for an unknown table are left out of the model.
        const QString name = unquote(m.captured(1));
        for (TTableLayout &t : tables_)
            if (t.Name == name)
                t.Rows << statement;
    } else if (grant.match(statement).hasMatch()) {
        readGrant(statement);
    } else if (statement.startsWith(QStringLiteral("EXECUTE BLOCK"), Qt::CaseInsensitive)) {
        // A table created only when missing, inside a block.
        QRegularExpressionMatchIterator it = executeStatement.globalMatch(statement);
        // The inner statement is a string literal, so its doubled quotes are halved before it is
        // read like a plain one: DEFAULT ''x'' becomes DEFAULT 'x'.
        while (it.hasNext())
            read(it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")).trimmed(), file);
    }
}

void TInstituteLayout::readTable(const QString &statement, const QString &name)
{
    TTableLayout layout;
    layout.Name = name;
    layout.CreateStatement = statement;
    const qsizetype open = statement.indexOf(u'(');
    // The last closing parenthesis ends the column list; earlier ones belong to types such as
    // NUMERIC(10,2) or to keys.
    const qsizetype close = statement.lastIndexOf(u')');
    static const QRegularExpression column(QStringLiteral(R"(^("\w+"|\w+)\s+(.*)$)"), ciDot);
    static const QRegularExpression primaryKey(QStringLiteral(R"(PRIMARY\s+KEY)"), ci);
    for (const QString &item : topLevelItems(statement.mid(open + 1, close - open - 1))) {
        // Table constraints are not columns. The primary key is kept word for word, since Repair
        // puts it behind ALTER TABLE ... ADD; other constraints live on in CreateStatement alone.
        if (item.startsWith(QStringLiteral("CONSTRAINT"), Qt::CaseInsensitive)) {
            if (primaryKey.match(item).hasMatch())
                layout.PrimaryKey = item;
            continue;
        }
        const QRegularExpressionMatch m = column.match(item);
        // The first word is the name and the rest the definition on one line. A key written within
        // a column stays in that definition and leaves PrimaryKey empty.
        if (m.hasMatch())
            layout.Columns << qMakePair(unquote(m.captured(1)), m.captured(2).simplified());
    }
    tables_ << layout;
}

// Stores one right for each pair of grantee and privilege: GRANT SELECT, INSERT ON "INST" TO USER
// A, USER B adds four.
void TInstituteLayout::readGrant(const QString &statement)
{
    static const QRegularExpression grant(
        QStringLiteral(R"(^GRANT\s+(.+?)\s+ON\s+(?:(PROCEDURE|GENERATOR|SEQUENCE|EXCEPTION)\s+)?("\w+"|\w+)\s+TO\s+(.+)$)"),
        ciDot);
    static const QRegularExpression grantee(QStringLiteral(R"(^(?:(USER|PROCEDURE|TRIGGER)\s+)?("\w+"|\w+)$)"), ci);
    const QRegularExpressionMatch m = grant.match(statement.simplified());
    // A grant without ON, such as one of a role, adds no right to the model.
    if (!m.hasMatch())
        return;
    const QString kind = m.captured(2).toUpper();
    // SEQUENCE and GENERATOR are two words for the same object and give one type. Without a
    // keyword the object is taken as a table.
    const int type = kind == u"PROCEDURE"                       ? TRight::ProcedureObject
                     : kind == u"GENERATOR" || kind == u"SEQUENCE" ? TRight::Generator
                     : kind == u"EXCEPTION"                      ? TRight::Exception
                                                                 : TRight::Table;
    const QString object = unquote(m.captured(3));
    for (const QString &to : topLevelItems(m.captured(4))) {
        // The whole item must be a name with an optional kind before it; without a kind it is an
        // account. An item with more words after the name is skipped.
        const QRegularExpressionMatch g = grantee.match(to);
        if (!g.hasMatch())
            continue;
        const QString granteeKind = g.captured(1).toUpper();
        const int granteeType = granteeKind == u"PROCEDURE" ? TRight::Procedure
                                : granteeKind == u"TRIGGER"  ? TRight::Trigger
                                                             : TRight::User;
        for (const QString &privilege : topLevelItems(m.captured(1))) {
            TRight right;
            right.Grantee = unquote(g.captured(2));
            right.GranteeType = granteeType;
            right.Privilege = privilegeLetter(privilege);
            right.Object = object;
            right.Type = type;
            rights_ << right;
        }
    }
}

QStringList TInstituteLayout::CounterRows() const
{
    // This list is written by hand, because read records inserts from the catalogue file alone. A
    // row added to counter-rows.sql must be added here as well.
    return {QStringLiteral("MS_Count"), QStringLiteral("CHN_Count"), QStringLiteral("XPS_Count"),
            QStringLiteral("LastValidCheck")};
}

// The names come grouped by kind in the order read, neither sorted nor freed of duplicates.
// Indexes and triggers are not among them.
QStringList TInstituteLayout::ObjectNames() const
{
    QStringList names;
    for (const TTableLayout &t : tables_)
        names << t.Name;
    for (const TRoutineLayout &p : procedures_)
        names << p.Name;
    names << generators_ << exceptions_;
    return names;
}

} // namespace Quorvel::Db
