#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>

#include <atomic>
#include <memory>
#include <thread>

// A TCP relay on loopback between the program and the Firebird server of the
// fixture that can fall silent the way a hung server or a broken network
// does: it keeps every link open but stops passing bytes. Connections are
// numbered from 1 in the order they arrive.
class StallingProxy
{
public:
    StallingProxy(const QString &targetHost, int targetPort);
    ~StallingProxy();

    // "127.0.0.1/port", as a server name for the database settings.
    QString ServerName() const;
    bool Listening() const { return listener_ >= 0; }

    // Connections from this number on are accepted but never relayed.
    void SilenceFromConnection(int number) { silentFrom_ = number; }
    // Every connection, present and future, falls silent.
    void Silence() { silentFrom_ = 1; }
    int Connections() const { return connections_; }
    // The link dies right after the server was given the client's n-th
    // chunk of bytes (counted over all connections): the server's answer to
    // it never reaches the client, every link is closed, and later
    // connections are closed at once.
    void CutAfterClientChunk(int n) { cutAfter_ = n; }
    // The chunks relayed from clients to the server so far.
    int ClientChunks() const { return clientChunks_; }
    // The first bytes each relayed client sent (the opening of its protocol),
    // in the order the connections arrived.
    QList<QByteArray> ClientOpenings() const;

private:
    void run();

    QString targetHost_;
    int targetPort_;
    int listener_ = -1;
    int port_ = 0;
    int wakeUp_[2] = {-1, -1};
    std::atomic<int> silentFrom_{1 << 30};
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> cutAfter_{1 << 30};
    std::atomic<int> clientChunks_{0};
    bool cut_ = false;
    mutable std::mutex openingsMutex_;
    QList<QByteArray> openings_;
    std::thread thread_;
};
