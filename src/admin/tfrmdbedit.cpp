#include "tfrmdbedit.h"

#include "siteconfig.h"
#include "ui_tfrmdbedit.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <stdexcept>

TfrmDBEdit::TfrmDBEdit(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmDBEdit>())
{
    ui->setupUi(this);
}

TfrmDBEdit::~TfrmDBEdit()
{
    if (QSqlDatabase::contains(ConnectionName())) {
        QSqlDatabase::database(ConnectionName(), false).close();
        QSqlDatabase::removeDatabase(ConnectionName());
    }
}

QString TfrmDBEdit::ConnectionName()
{
    return QStringLiteral("TfrmDBEdit");
}

void TfrmDBEdit::OpenEditorConnection(const QString &server, const QString &database)
{
    if (server.isEmpty())
        return;
    server_ = server;
    database_ = database;
    ui->lblConnection->setText(QStringLiteral("%1:%2").arg(server, database));
    const auto &site = Quorvel::SiteConfig::Instance();
    QSqlDatabase db = QSqlDatabase::contains(ConnectionName())
                          ? QSqlDatabase::database(ConnectionName(), false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), ConnectionName());
    db.close();
    db.setHostName(site.Value(QStringLiteral("Database"), QStringLiteral("EditorServer"), server));
    db.setDatabaseName(database);
    db.setUserName(site.Value(QStringLiteral("Database"), QStringLiteral("EditorUser"), QStringLiteral("QUORVELMAILER")));
    db.setPassword(site.Value(QStringLiteral("Database"), QStringLiteral("EditorPassword")));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
}
