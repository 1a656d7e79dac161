#pragma once

#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// The loopback SMTP servers started by scripts/smtp-fixture.py (their state
// file is named by QUORVEL_SMTP_FIXTURE) and a site configuration pointing
// the mailer at one of them.
class MailFixture
{
public:
    MailFixture();

    bool Ready() const { return ready_; }
    QString Problem() const { return problem_; }

    int Port(const QString &listener) const; // "starttls", "plain", "oldtls"
    QString CAFile() const;
    QString User() const;
    QString Password() const;
    QString PasswordFile() const;
    QString AuthLog() const;
    QString RefusedAddress() const;

    // Writes a [Mail] section for `port` and makes it this run's site
    // configuration; `extra` lines replace or add keys.
    void UseServer(int port, const QStringList &extra = {});
    QString SiteConfigPath() const;

    // A PDF-like file with binary content (zero bytes, CR, LF, lines that
    // start with a dot) under a name no other test run uses.
    QString MakeForm(const QString &stem = QString(), int size = 40000);

    // The newest message whose subject ends with `fileName`, as the server's own
    // e-mail parser saw it; empty when none arrived.
    QJsonObject Received(const QString &listener, const QString &fileName) const;
    QString AuthLogText() const;

    static QByteArray Sha256(const QString &path);

    static constexpr const char *ServiceMailbox = "ms-archive@institute.example";
    static constexpr const char *SenderAddress = "massspec@institute.example";
    static constexpr const char *Organisation = "Zentrum für Analytik, Quorvel-Institut";
    static constexpr const char *CipherKey = "k3y9for0tests7ab";

    // Under the build tree, one folder per test run.
    QTemporaryDir Folder{TemporaryTemplate()};
    static QString TemporaryTemplate();

private:
    QString statePath_;
    bool ready_ = false;
    QString problem_;
};
