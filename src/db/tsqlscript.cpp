#include "tsqlscript.h"

#include "databaseerror.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace Quorvel {

QStringList TSqlScript::Statements(const QString &script)
{
    QStringList statements;
    QString current;
    enum class State { Code, Quoted, Identifier, Comment } state = State::Code;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        switch (state) {
        case State::Code:
            if (c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
                state = State::Comment;
                continue;
            }
            if (c == u';') {
                if (!current.trimmed().isEmpty())
                    statements << current.trimmed();
                current.clear();
                continue;
            }
            if (c == u'\'')
                state = State::Quoted;
            else if (c == u'"')
                state = State::Identifier;
            break;
        case State::Quoted:
            // A doubled quote inside a text is read as two quoted parts, which
            // is the same text.
            if (c == u'\'')
                state = State::Code;
            break;
        case State::Identifier:
            if (c == u'"')
                state = State::Code;
            break;
        case State::Comment:
            if (c == u'\n') {
                state = State::Code;
                current += c;
            }
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void TSqlScript::Run(QSqlDatabase db, const QString &script)
{
    for (const QString &statement : Statements(script)) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw DatabaseError::FromSqlError(QStringLiteral("Statement failed: %1").arg(statement), query.lastError());
    }
}

void TSqlScript::RunFile(QSqlDatabase db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    Run(db, QString::fromUtf8(file.readAll()));
}

} // namespace Quorvel
