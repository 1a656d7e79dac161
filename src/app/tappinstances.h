#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace Quorvel::App {

// Keeps one instance of the program per user. The first instance listens on
// a local socket; a later one hands its command line over and ends.
class TAppInstances : public QObject
{
    Q_OBJECT

public:
    explicit TAppInstances(QObject *parent = nullptr);
    ~TAppInstances() override;

    // The socket name; a relative name lives in the temporary folder.
    static QString DefaultKey();

    // True when this is the only instance (it now listens); false when a
    // running instance took the command line.
    bool Check(const QStringList &commandLine, const QString &key = DefaultKey());

signals:
    void CmdLineReceived(const QStringList &commandLine);

private:
    bool handOver(const QString &key, const QStringList &commandLine);
    void readConnection();

    QLocalServer *server_ = nullptr;
};

} // namespace Quorvel::App
