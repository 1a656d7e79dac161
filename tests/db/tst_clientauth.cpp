// The program offers a database server the SRP exchange only. The legacy
// exchange, which Debian's client offers as well, would give a server that
// only pretends to be the institute's a hash of the password that is easy to
// break. A relay on loopback records what the client opens with; the real
// server still lets the program log on.
#include "stallingproxy.h"
#include "tdatabasesettings.h"
#include "tquorveldm.h"

#include <QtTest>

using namespace Quorvel;
using namespace Quorvel::Db;

class TestClientAuth : public QObject
{
    Q_OBJECT

private slots:
    void offersOnlySrpAndLogsOn();
};

void TestClientAuth::offersOnlySrpAndLogsOn()
{
    // This must be the first attach of the process: the client reads its
    // settings once.
    TDatabaseSettings settings = TDatabaseSettings::FromSiteConfig();
    const QStringList server = settings.Server.split(u'/');
    StallingProxy proxy(server.value(0), server.size() > 1 ? server.at(1).toInt() : 3050);
    QVERIFY(proxy.Listening());
    settings.Server = proxy.ServerName();
    TQuorvelDM dm(settings);
    QVERIFY(dm.ConnectInstitute());

    const QList<QByteArray> openings = proxy.ClientOpenings();
    QVERIFY2(openings.size() >= 2, "the relay saw no attach");
    bool srpOffered = false;
    for (const QByteArray &opening : openings) {
        QVERIFY2(!opening.contains("Legacy_Auth"), opening.toHex().constData());
        srpOffered = srpOffered || opening.contains("Srp256");
    }
    QVERIFY(srpOffered);
}

QTEST_GUILESS_MAIN(TestClientAuth)
#include "tst_clientauth.moc"
