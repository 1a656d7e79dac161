#include "tappinstances.h"

#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel::App;

class TestAppInstances : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString key(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

private slots:
    void runningInstanceReceivesTheCommandLine()
    {
        TAppInstances running;
        QVERIFY(running.Check({QStringLiteral("quorvel")}, key("one")));
        QSignalSpy received(&running, &TAppInstances::CmdLineReceived);

        // A later start, speaking the protocol from outside.
        QLocalSocket later;
        later.connectToServer(key("one"));
        QVERIFY(later.waitForConnected(2000));
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << QStringList{QStringLiteral("/usr/bin/quorvel"), QStringLiteral("admin")};
        // in two pieces, as a socket may deliver it
        later.write(payload.left(5));
        later.flush();
        QTest::qWait(50);
        later.write(payload.mid(5));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toStringList(), (QStringList{"/usr/bin/quorvel", "admin"}));
        QTRY_VERIFY(later.bytesAvailable() > 0 || later.waitForReadyRead(100));
        QCOMPARE(later.readAll(), QByteArray("1"));
    }

    void staleSocketIsTakenOver()
    {
        // A file left by a crashed instance at the socket's place: nobody
        // answers there, and listening fails until it is removed.
        QFile stale(key("two"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QLocalServer probe;
        QVERIFY(!probe.listen(key("two")));
        TAppInstances first;
        QVERIFY(first.Check({QStringLiteral("quorvel")}, key("two")));
        QLocalSocket later;
        later.connectToServer(key("two"));
        QVERIFY(later.waitForConnected(2000));
    }
};

QTEST_GUILESS_MAIN(TestAppInstances)
#include "tst_appinstances.moc"
