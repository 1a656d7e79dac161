/*
 * Runs TVersionCheck from end to end: the share is tried first, HTTPS takes over when the share
 * doesn't supply the history, and then come the local copy, the decision about the update and the
 * installer download. init() publishes the same history on both routes, so a test chooses its
 * route through the share location alone; the QuorvelEmpty share, which has no history, leads to
 * the web. CheckProgramVersion() must come before DownloadInstaller(), which works from the
 * history the check has loaded. The tests judge the result structure, the state of the connection
 * and the files left in the local folder.
 */
#include "siteconfig.h"
#include "tversioncheck.h"
#include "updatetestsupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace Quorvel;
using namespace Quorvel::Update;
using namespace UpdateTest;

namespace {

// Puts the wanted version between an old one and a beta numbered 99.0.0.0. Taking the first entry,
// the last one or simply the highest number would give a wrong version and fail the tests that
// compare it.
QByteArray historyXml(const QString &production, const QString &download = QString(), const QString &sha256 = QString())
{
    TVersionHistory history;
    TVersionHistoryEntry old;
    old.versionText = QStringLiteral("1.0.0.0");
    old.date = QDate(2020, 1, 1);
    TVersionHistoryEntry current;
    current.versionText = production;
    current.date = QDate(2026, 12, 1);
    current.download = download;
    current.sha256 = sha256;
    TVersionHistoryEntry beta;
    beta.versionText = QStringLiteral("99.0.0.0");
    beta.releaseType = TReleaseType::Beta;
    history.Entries() << old << current << beta;
    return history.ToXml();
}

// Kept outside the class because a Qt message handler is a plain function pointer and can't carry
// an object.
QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void internalWithUpdateAccount();
    void internalWithRefusedPassword();
    void externalWithoutShare_data();
    void externalWithoutShare();
    void mandatoryDecision_data();
    void mandatoryDecision();
    void untrustedCertificateGivesNoHistory();
    void nothingReachableEndsWithinBound();
    void eventsProcessedDuringDownload();
    void passwordNeverInStatusOrLog();
    void installerFromShareIsVerified();
    void installerWithWrongChecksumIsDiscarded();
    void installerFromWeb_data();
    void installerFromWeb();
    void siteConfigurationKeys();
    void embeddedServerEntryUsesTheSharesHost_data();
    void embeddedServerEntryUsesTheSharesHost();
    void cancelGivesUpTheDownload();

private:
    TUpdateSiteConfig site(const QString &password = QString()) const;
    void publish(const QByteArray &xml);
    // The Desktop folder doesn't exist in the fresh temporary directory, so the check has to
    // create the whole path, unless a test does so first.
    QString localFolder() const { return temp_->filePath(QStringLiteral("Desktop/QuorvelVersions")); }

    std::unique_ptr<QTemporaryDir> temp_;
    // The same version that init() publishes, so a test that publishes nothing else sees no
    // update.
    const TProgramVersion running_ = TProgramVersion(3, 1, 0, 5);
};

void TestVersionCheck::initTestCase()
{
    QVERIFY2(sambaRunning(), "the Samba fixture is not running");
    QVERIFY2(httpsPort("trusted") > 0, "the HTTPS fixture is not running");
}

void TestVersionCheck::init()
{
    temp_ = std::make_unique<QTemporaryDir>();
    publish(historyXml(QStringLiteral("3.1.0.5")));
}

TUpdateSiteConfig TestVersionCheck::site(const QString &password) const
{
    TUpdateSiteConfig config;
    config.shareLocation = shareLocation();
    config.shareUser = QStringLiteral("UpdateUser");
    // Tests for null, not for empty: leaving the argument out means the fixture's password, while
    // an explicit empty text would be used as the password.
    config.sharePassword = password.isNull() ? sambaPassword() : password;
    // Given without a closing slash; the history's file name must still be added below /web and
    // not replace it.
    config.versionHistoryUrl = httpsUrl("trusted", QStringLiteral("/web"));
    config.downloadPage = QStringLiteral("https://www.example.org/quorvel/download");
    // The authority file that lets the certificate of the "trusted" server pass; the "untrusted"
    // server is refused with the same setting.
    config.caFile = testCaFile();
    config.shareTimeoutSeconds = 2;
    config.webTimeoutSeconds = 2;
    return config;
}

// Writes both places, so neither route can pick up a history from an earlier test. A failed
// QVERIFY returns from this helper only: the test is marked as failed but goes on.
void TestVersionCheck::publish(const QByteArray &xml)
{
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/quorvelversions.xml"), xml));
    QVERIFY(writeFile(webFolder() + QStringLiteral("/web/quorvelversions.xml"), xml));
}

void TestVersionCheck::internalWithUpdateAccount()
{
    publish(historyXml(QStringLiteral("3.1.0.5")));
    TVersionCheck check(site());
    // One second of slack on each side, because a time written in whole seconds can lie before the
    // real start: 12:00:00.900 becomes 12:00:00.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);

    QVERIFY(result.internalMode);
    QCOMPARE(result.statusText, QStringLiteral("UNI interal use + 127.0.0.1"));
    QCOMPARE(result.locationType, TLocationType::Network);
    QCOMPARE(result.versionLabel, QStringLiteral("3.1.0.5"));
    QVERIFY2(result.historyLoaded, qPrintable(result.historyError));
    QVERIFY(!result.remoteNewer);
    QVERIFY(!result.mandatoryUpdate);
    // Equal versions must give neither a forced update nor an optional offer.
    QVERIFY(result.newerOptionalVersion.isEmpty());
    // The connection stays open for the rest of the run.
    QVERIFY(check.NetworkPath().Connected());

    // The local copy under its own name, and nothing else left behind.
    QCOMPARE(QDir(localFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QuorvelVersions.xml")});
    // Read back from disk and compared with the history in memory, so a cut-off or altered copy
    // would show.
    const std::optional<TVersionHistory> copy = TVersionHistory::LoadFile(result.localHistoryFile);
    QVERIFY(copy);
    QVERIFY(*copy == check.RemoteHistory());

    // The settings are a list of pairs in a fixed order, LastCheck and then LocationType, and
    // other tests read them by position.
    QCOMPARE(result.versionCheckSettings.size(), 2);
    QCOMPARE(result.versionCheckSettings.at(0).first, QStringLiteral("LastCheck"));
    const QDateTime lastCheck = QDateTime::fromString(result.versionCheckSettings.at(0).second, Qt::ISODate);
    QVERIFY(lastCheck.isValid());
    QVERIFY(lastCheck >= before && lastCheck <= QDateTime::currentDateTimeUtc().addSecs(1));
    QCOMPARE(result.versionCheckSettings.at(1), qMakePair(QStringLiteral("LocationType"), QStringLiteral("network")));
}

// The share is readable for guests, so the refused update account only
// shows in the status bar.
void TestVersionCheck::internalWithRefusedPassword()
{
    TVersionCheck check(site(QStringLiteral("notthepasswd3?")));
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    QVERIFY(result.internalMode);
    // When the login fails, the " + host" ending gives way to " - " and the error text, while the
    // mode stays internal.
    QVERIFY2(result.statusText.startsWith(QStringLiteral("UNI interal use - Failed to connect - Invalid password: ")),
             qPrintable(result.statusText));
    QVERIFY(!check.NetworkPath().Connected());
    QVERIFY(result.historyLoaded);
}

void TestVersionCheck::externalWithoutShare_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("location");
    // The rows give different reasons for having no usable share, and each must end in the same
    // state: external mode with the history loaded over HTTPS.
    QTest::newRow("share without the history") << "127.0.0.1" << shareLocation(QStringLiteral("QuorvelEmpty"));
    QTest::newRow("no server on the share's port") << "127.0.0.1"
                                                   << QStringLiteral("smb://127.0.0.1:%1/QuorvelMS").arg(closedPort());
    QTest::newRow("no share configured") << "127.0.0.1" << "";
    QTest::newRow("missing mounted folder") << "127.0.0.1" << "/nonexistent/QuorvelMS";
    // The check must cope with an empty host as well, although connecting with one is an error for
    // the network path.
    QTest::newRow("no stored server name, share not there") << "" << shareLocation(QStringLiteral("QuorvelEmpty"));
}

void TestVersionCheck::externalWithoutShare()
{
    QFETCH(QString, host);
    QFETCH(QString, location);
    TUpdateSiteConfig config = site();
    config.shareLocation = location;
    TVersionCheck check(config);
    const TVersionCheckResult result = check.CheckProgramVersion(host, localFolder(), running_);
    QVERIFY(!result.internalMode);
    // The closing blank belongs to the text and is compared too.
    QCOMPARE(result.statusText, QStringLiteral("external use "));
    QCOMPARE(result.locationType, TLocationType::HTTP);
    QVERIFY2(result.historyLoaded, qPrintable(result.historyError));
    QCOMPARE(result.versionCheckSettings.at(1).second, QStringLiteral("HTTP"));
    QCOMPARE(QDir(localFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QuorvelVersions.xml")});
}

void TestVersionCheck::mandatoryDecision_data()
{
    QTest::addColumn<bool>("internal");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("optional");

    // The rows in this loop run once for each route, since where the history came from must not
    // change the decision.
    for (const bool internal : {false, true}) {
        const char *where = internal ? "share" : "https";
        QTest::addRow("%s: 3.1.0.5 vs 4.0.0.1", where) << internal << "3.1.0.5" << "4.0.0.1" << true << "3.1"
                                                       << "4.0.0.1" << "";
        QTest::addRow("%s: 3.1.0.5 vs 3.2.0.0", where) << internal << "3.1.0.5" << "3.2.0.0" << false << "" << ""
                                                       << "3.2.0.0";
        // Newer by number, but "10" sorts before "9" as text, so it is only offered as optional.
        QTest::addRow("%s: 9.7.2.40 vs 10.0.0.0", where) << internal << "9.7.2.40" << "10.0.0.0" << false << ""
                                                         << "" << "10.0.0.0";
    }
    QTest::newRow("https: same version") << false << "3.1.0.5" << "3.1.0.5" << false << "" << "" << "";
    // A published version below the running one is neither forced nor offered.
    QTest::newRow("https: older published") << false << "4.0.0.1" << "3.2.0.0" << false << "" << "" << "";
}

void TestVersionCheck::mandatoryDecision()
{
    QFETCH(bool, internal);
    QFETCH(QString, running);
    QFETCH(QString, published);
    QFETCH(bool, mandatory);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, optional);

    publish(historyXml(published));
    TUpdateSiteConfig config = site();
    if (!internal)
        config.shareLocation = shareLocation(QStringLiteral("QuorvelEmpty"));
    TVersionCheck check(config);
    const TVersionCheckResult result =
        check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), TProgramVersion::FromText(running));
    QCOMPARE(result.internalMode, internal);
    QVERIFY2(result.historyLoaded, qPrintable(result.historyError));
    // The production entry is optional, so it has to be tested before it is used below.
    QVERIFY(result.production);
    QCOMPARE(result.production->versionText, published);
    QCOMPARE(result.mandatoryUpdate, mandatory);
    QCOMPARE(result.oldVersionText, oldText);
    QCOMPARE(result.newVersionText, newText);
    QCOMPARE(result.newerOptionalVersion, optional);
}

void TestVersionCheck::untrustedCertificateGivesNoHistory()
{
    publish(historyXml(QStringLiteral("4.0.0.1")));
    QVERIFY(QDir().mkpath(localFolder()));
    const QString earlier = QDir(localFolder()).filePath(QStringLiteral("QuorvelVersions.xml"));
    // A copy from an earlier run is put in place, to show that a failed check leaves it alone.
    QVERIFY(writeFile(earlier, historyXml(QStringLiteral("3.1.0.5"))));

    TUpdateSiteConfig config = site();
    config.shareLocation = shareLocation(QStringLiteral("QuorvelEmpty"));
    config.versionHistoryUrl = httpsUrl("untrusted", QStringLiteral("/web/"));
    TVersionCheck check(config);
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    QVERIFY(!result.internalMode);
    QCOMPARE(result.statusText, QStringLiteral("external use "));
    QVERIFY(!result.historyLoaded);
    QVERIFY2(result.historyError.contains(QStringLiteral("certificate"), Qt::CaseInsensitive), qPrintable(result.historyError));
    QVERIFY(!result.mandatoryUpdate);
    QVERIFY(!result.production);
    // The earlier copy in the local folder isn't used as a substitute; the history stays empty.
    QVERIFY(check.RemoteHistory().IsEmpty());
    QCOMPARE(readAll(earlier), historyXml(QStringLiteral("3.1.0.5")));
}

// No share and no web server answering: the whole check ends after its
// timeouts, not when the servers would give up.
void TestVersionCheck::nothingReachableEndsWithinBound()
{
    SilentServer silentShare;
    SilentServer silentWeb;
    TUpdateSiteConfig config = site();
    // site() shortens both timeouts to two seconds. The defaults are taken back here, because the
    // limit below is about what a user really waits.
    config.shareTimeoutSeconds = TUpdateSiteConfig().shareTimeoutSeconds;
    config.webTimeoutSeconds = TUpdateSiteConfig().webTimeoutSeconds;
    config.shareLocation = QStringLiteral("smb://127.0.0.1:%1/QuorvelMS").arg(silentShare.Port());
    config.versionHistoryUrl = QStringLiteral("https://127.0.0.1:%1/web/").arg(silentWeb.Port());
    TVersionCheck check(config);
    QElapsedTimer clock;
    clock.start();
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    const qint64 elapsed = clock.elapsed();
    qInfo("check with a silent share and a silent web server took %lld ms (default timeouts %d s and %d s)", elapsed,
          config.shareTimeoutSeconds, config.webTimeoutSeconds);
    QVERIFY(!result.internalMode);
    QVERIFY(!result.historyLoaded);
    // The 15000 ms have to cover the attempts on the share and the web request together, since
    // they come one after the other.
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
}

// The splash and the tray menu stay usable while the history downloads:
// pending events run on every progress notification.
void TestVersionCheck::eventsProcessedDuringDownload()
{
    TUpdateSiteConfig config = site();
    config.shareLocation = shareLocation(QStringLiteral("QuorvelEmpty"));
    config.versionHistoryUrl = httpsUrl("trusted", QStringLiteral("/slow/web/"));
    TVersionCheck check(config);
    bool checking = false;
    bool timerRanDuringCheck = false;
    // The check blocks this thread, so the timer can fire inside it only if the check processes
    // events itself. The flag is copied at that moment; a timer that fired afterwards would store
    // false.
    QTimer::singleShot(300, [&] { timerRanDuringCheck = checking; });
    checking = true;
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    checking = false;
    // Guards the premise: had the download finished quickly, the timer test would say nothing
    // about waiting.
    QVERIFY(!result.historyLoaded); // the server never sends the body
    QVERIFY(timerRanDuringCheck);
}

void TestVersionCheck::passwordNeverInStatusOrLog()
{
    const QString rightPassword = sambaPassword();
    const QString wrongPassword = QStringLiteral("zqxjvkwpbmy8#");
    capturedMessages.clear();
    // Debug output of the update category is switched on so that its most detailed messages are
    // searched too.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.update.debug=true"));
    // No QVERIFY may stand between here and the restoring call: it would return early and leave
    // the capturing handler installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    QStringList statusTexts;
    // Two passwords times two shares make four checks, covering a good login, a refused password
    // and a share the account may not use.
    for (const QString &password : {rightPassword, wrongPassword}) {
        for (const QString &location : {shareLocation(), shareLocation(QStringLiteral("QuorvelDenied"))}) {
            TUpdateSiteConfig config = site(password);
            config.shareLocation = location;
            TVersionCheck check(config);
            const TVersionCheckResult result =
                check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
            statusTexts << result.statusText << result.connectResultText << result.historyError
                        << check.NetworkPath().LastError();
        }
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Without this the search below could pass with nothing captured. Four checks ran, so at least
    // four messages are expected.
    QVERIFY(capturedMessages.size() >= 4); // the check does log its outcome
    for (const QString &text : std::as_const(statusTexts) + capturedMessages) {
        QVERIFY2(!text.contains(rightPassword), qPrintable(text));
        QVERIFY2(!text.contains(wrongPassword), qPrintable(text));
    }
}

void TestVersionCheck::installerFromShareIsVerified()
{
    const QByteArray installer = QByteArray("#!/bin/sh\necho installing Quorvel 4.0.0.1\n").repeated(2000);
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/Quorvel-4.0.0.1-setup.run"), installer));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    // toHex() gives lower-case digits and the history gets them in upper case, so the comparison
    // has to ignore case.
    publish(historyXml(QStringLiteral("4.0.0.1"), QStringLiteral("Quorvel-4.0.0.1-setup.run"), digest.toUpper()));

    TVersionCheck check(site());
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    QVERIFY(result.internalMode);
    QVERIFY(result.mandatoryUpdate);
    const TInstallerDownload::Result download = check.DownloadInstaller();
    QVERIFY2(download.ok, qPrintable(download.error));
    // This flag is separate from ok: it says that a published checksum was compared and matched.
    QVERIFY(download.verified);
    QCOMPARE(download.path, QDir(localFolder()).filePath(QStringLiteral("Quorvel-4.0.0.1-setup.run")));
    QCOMPARE(readAll(download.path), installer);
    // Saved, never made runnable.
    QVERIFY(!(QFile::permissions(download.path) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
}

void TestVersionCheck::installerWithWrongChecksumIsDiscarded()
{
    const QByteArray installer("tampered installer");
    QVERIFY(writeFile(shareFolder() + QStringLiteral("/Quorvel-4.0.0.1-setup.run"), installer));
    // A well-formed checksum of 64 digits that doesn't match the file, so the download itself
    // succeeds and the comparison has to reject it.
    publish(historyXml(QStringLiteral("4.0.0.1"), QStringLiteral("Quorvel-4.0.0.1-setup.run"), QString(64, u'0')));

    TVersionCheck check(site());
    check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    const TInstallerDownload::Result download = check.DownloadInstaller();
    QVERIFY(!download.ok);
    QVERIFY2(download.error.contains(QStringLiteral("checksum")), qPrintable(download.error));
    // Checks the whole folder and not just the final name, so a partial or temporary file left
    // behind would fail as well.
    QCOMPARE(QDir(localFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QuorvelVersions.xml")});
}

void TestVersionCheck::installerFromWeb_data()
{
    QTest::addColumn<QString>("download");
    QTest::addColumn<bool>("withChecksum");
    QTest::addColumn<bool>("ok");
    // A bare file name is looked up next to the history on the web server.
    QTest::newRow("relative to the web folder, checked") << "Quorvel-4.0.0.1-setup.run" << true << true;
    // The redirect has to be followed. With no checksum published, the file is kept but not marked
    // as verified.
    QTest::newRow("absolute address through a redirect, unchecked")
        << httpsUrl("trusted", QStringLiteral("/moved/web/Quorvel-4.0.0.1-setup.run")) << false << true;
    QTest::newRow("plain http refused") << QStringLiteral("http://127.0.0.1:%1/web/Quorvel-4.0.0.1-setup.run")
                                               .arg(httpsPort("trusted"))
                                        << true << false;
    // The history comes from the trusted server, yet the installer's own server must pass the
    // certificate test too; a matching checksum doesn't make up for it.
    QTest::newRow("untrusted server refused") << httpsUrl("untrusted", QStringLiteral("/web/Quorvel-4.0.0.1-setup.run"))
                                              << true << false;
    // The update is still forced in this row, but with no file named the download has to fail with
    // a text.
    QTest::newRow("no installer named") << "" << false << false;
}

void TestVersionCheck::installerFromWeb()
{
    QFETCH(QString, download);
    QFETCH(bool, withChecksum);
    QFETCH(bool, ok);
    const QByteArray installer = QByteArray("web installer\n").repeated(5000);
    QVERIFY(writeFile(webFolder() + QStringLiteral("/web/Quorvel-4.0.0.1-setup.run"), installer));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    // An empty checksum in the history means that none was published.
    publish(historyXml(QStringLiteral("4.0.0.1"), download, withChecksum ? digest : QString()));

    TUpdateSiteConfig config = site();
    config.shareLocation = shareLocation(QStringLiteral("QuorvelEmpty"));
    TVersionCheck check(config);
    const TVersionCheckResult result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    QVERIFY(!result.internalMode);
    QVERIFY(result.mandatoryUpdate);
    const TInstallerDownload::Result saved = check.DownloadInstaller();
    QCOMPARE(saved.ok, ok);
    if (ok) {
        // An accepted download is verified exactly when a checksum was there to compare.
        QCOMPARE(saved.verified, withChecksum);
        QCOMPARE(readAll(saved.path), installer);
    } else {
        QVERIFY(!saved.error.isEmpty());
        QCOMPARE(QDir(localFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QuorvelVersions.xml")});
    }
}

void TestVersionCheck::siteConfigurationKeys()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("site.ini"));
    // The user name and the web timeout are left out to show their defaults, and the share timeout
    // is set far too high to show its upper limit.
    QVERIFY(writeFile(file, QByteArrayLiteral("[Share]\nLocation = smb://files.example.org/QuorvelMS\n"
                                              "Password = abcdefghijk1!\nTimeoutSeconds = 600\n"
                                              "[Web]\nVersionHistoryURL = https://www.example.org/quorvel/\n"
                                              "DownloadPage = https://www.example.org/quorvel/download\n"
                                              "CAFile = /etc/quorvel/ca.pem\n")));
    qputenv("QUORVEL_SITE_CONFIG", file.toLocal8Bit());
    // The settings are reloaded after each change of the environment variable: first to pick up
    // the file, then, after it is unset, so that later tests don't see these values. Nothing is
    // checked in between, so the second step can't be skipped.
    SiteConfig::Reload();
    const TUpdateSiteConfig config = TUpdateSiteConfig::FromSiteConfig();
    qunsetenv("QUORVEL_SITE_CONFIG");
    SiteConfig::Reload();
    QCOMPARE(config.shareLocation, QStringLiteral("smb://files.example.org/QuorvelMS"));
    QCOMPARE(config.shareUser, QStringLiteral("UpdateUser"));
    QCOMPARE(config.sharePassword, QStringLiteral("abcdefghijk1!"));
    // The 600 in the file is cut to 30, so a wrong setting can't hold up the start for minutes.
    QCOMPARE(config.shareTimeoutSeconds, 30);
    // Not in the file, so this is the default.
    QCOMPARE(config.webTimeoutSeconds, 3);
    QCOMPARE(config.versionHistoryUrl, QStringLiteral("https://www.example.org/quorvel/"));
    QCOMPARE(config.downloadPage, QStringLiteral("https://www.example.org/quorvel/download"));
    QCOMPARE(config.caFile, QStringLiteral("/etc/quorvel/ca.pem"));
}

// The embedded database has no server host: the update share is connected on
// its own host, and the status line names it.
void TestVersionCheck::embeddedServerEntryUsesTheSharesHost_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("status");
    QTest::newRow("smb share") << "embedded" << false << "UNI interal use + 127.0.0.1";
    // The entry is recognised without regard to case or outer blanks.
    QTest::newRow("smb share, entry in other case") << " Embedded " << false << "UNI interal use + 127.0.0.1";
    // A folder path contains no host, so the status line falls back to localhost.
    QTest::newRow("mounted folder") << "embedded" << true << "UNI interal use + localhost";
    QTest::newRow("a real host stays") << "127.0.0.1" << false << "UNI interal use + 127.0.0.1";
}

void TestVersionCheck::embeddedServerEntryUsesTheSharesHost()
{
    QFETCH(QString, entry);
    QFETCH(bool, folder);
    QFETCH(QString, status);
    TUpdateSiteConfig config = site();
    // Uses the fixture's folder directly, which holds the same history without going through SMB.
    if (folder)
        config.shareLocation = shareFolder();
    TVersionCheck check(config);
    const TVersionCheckResult result = check.CheckProgramVersion(entry, localFolder(), running_);
    QVERIFY(result.internalMode);
    QCOMPARE(result.statusText, status);
    // The word "embedded" can't serve as a host, so an open connection shows that it was replaced
    // before connecting.
    QVERIFY(check.NetworkPath().Connected());
    QVERIFY2(result.historyLoaded, qPrintable(result.historyError));
}

// A check on another thread gives up a download that hangs once it is
// cancelled, instead of waiting for the web time-out.
void TestVersionCheck::cancelGivesUpTheDownload()
{
    TUpdateSiteConfig config = site();
    config.shareLocation = shareLocation(QStringLiteral("QuorvelEmpty"));
    config.versionHistoryUrl = httpsUrl("trusted", QStringLiteral("/slow/web/"));
    // Far longer than the test waits, so the end of the download can only come from Cancel().
    config.webTimeoutSeconds = 60;
    TVersionCheck check(config);
    TVersionCheckResult result;
    // The worker writes the result, and this thread reads it only after join(), so no lock is
    // needed. The check object itself is used from both threads, since Cancel() is called while
    // the check runs.
    std::thread worker([&] { result = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_); });
    // Gives the worker time to get past the share and into the hanging download; cancelling
    // earlier would test a different path.
    QTest::qWait(1500);
    check.Cancel();
    worker.join();
    QVERIFY(!result.historyLoaded);
    // The text tells an aborted transfer from one that ran into its timeout.
    QVERIFY2(result.historyError.contains(QStringLiteral("abort"), Qt::CaseInsensitive), qPrintable(result.historyError));
    // A cancelled check tries nothing further.
    const TVersionCheckResult again = check.CheckProgramVersion(QStringLiteral("127.0.0.1"), localFolder(), running_);
    // The cancellation stays in force on the object: a later call returns this fixed text instead
    // of starting a new download.
    QCOMPARE(again.historyError, QStringLiteral("the check was cancelled"));
}

// No window is opened, but the downloads and timers need an event loop, so a QCoreApplication is
// created.
QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
