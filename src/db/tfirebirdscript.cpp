/*
 * Splits a script into statements in one pass over its characters, keeping track of whether the
 * current one is code, quoted text, a quoted name or a comment. The end mark counts only in code,
 * and comments are dropped. Each finished piece is trimmed and may change the end mark for the
 * rest of the script before it is kept or left out. The end mark starts as a semicolon on every
 * call.
 */
#include "tfirebirdscript.h"

#include "databaseerror.h"

#include <QFile>
#include <QRegularExpression>

namespace Quorvel::Db {

namespace {

bool isSessionCommand(const QString &statement)
{
    // COMMIT and ROLLBACK must be the whole statement, so ROLLBACK TO a savepoint is kept. The SET
    // commands match by their beginning, and others such as SET GENERATOR pass through.
    static const QRegularExpression command(
        QStringLiteral(R"(^(COMMIT|ROLLBACK)(\s+WORK)?$|^SET\s+(TERM|SQL\s+DIALECT|NAMES|AUTODDL)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return command.match(statement).hasMatch();
}

// The new end mark of "SET TERM x y" (y being the old one).
QString newTerminator(const QString &statement)
{
    static const QRegularExpression setTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The old mark has already ended the statement: "SET TERM ^ ;" arrives as "SET TERM ^" and
    // gives "^".
    const QRegularExpressionMatch m = setTerm.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QStringList TFirebirdScript::Statements(const QString &script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    enum class State { Code, Quoted, Identifier, LineComment, BlockComment } state = State::Code;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        // The mark changes before the next character is read, and the SET TERM itself is then left
        // out as a session command.
        const QString term = newTerminator(statement);
        if (!term.isEmpty())
            terminator = term;
        if (!isSessionCommand(statement))
            statements << statement;
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        switch (state) {
        case State::Code:
            if (c == u'-' && next == u'-') {
                state = State::LineComment;
                continue;
            }
            if (c == u'/' && next == u'*') {
                state = State::BlockComment;
                ++i;
                continue;
            }
            // A mark may have several characters, as "!!" does; the whole of it is skipped, the
            // last step by the loop itself. It is never empty, since an empty one would match
            // everywhere.
            if (script.mid(i, terminator.size()) == terminator) {
                i += terminator.size() - 1;
                finish();
                continue;
            }
            if (c == u'\'')
                state = State::Quoted;
            else if (c == u'"')
                state = State::Identifier;
            break;
        case State::Quoted:
            // A doubled quote is read as two quoted parts: the same text.
            if (c == u'\'')
                state = State::Code;
            break;
        case State::Identifier:
            if (c == u'"')
                state = State::Code;
            break;
        case State::LineComment:
            // The line break is kept so that the words before and after the comment stay apart.
            if (c == u'\n') {
                state = State::Code;
                current += c;
            }
            continue;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                state = State::Code;
                ++i;
            }
            continue;
        }
        // Reached by the cases that break: code and quoted parts are copied with their quotes,
        // while those that continue add nothing here.
        current += c;
    }
    // The last statement needs no end mark; whatever is left at the end of the script is taken as
    // one.
    finish();
    return statements;
}

QStringList TFirebirdScript::FileStatements(const QString &path)
{
    QFile file(path);
    // Text mode turns Windows line ends into single line feeds. An empty file gives an empty list,
    // not an error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DatabaseError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return Statements(QString::fromUtf8(file.readAll()));
}

} // namespace Quorvel::Db
