#pragma once

#include "core/update_manifest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class UpdatePlatform;

// Where the self-updater stands, in this order.
enum class UpdateStatus { idle, checking, available, downloading, ready, installing, error };

// The self-updater of the process, owned by BraxApp for the whole run. It
// reads a signed manifest from the maker's API every 3 hours (6 s after the
// start, and after failures 20, 60, 180, 600 s, then every 1800 s), tells the
// screens about a newer version, downloads its setup program on request with
// a streamed SHA-256 check (3 attempts), and installs it: it ends the other
// instances, writes a script that runs the setup and starts the program again
// with --after-update, starts it detached and exits. Every step goes to
// update.log in the program-data folder.
//
// The screens read its state (status, manifest, progress, err, dismissed) and
// listen to changed(); they call check, updateNow and dismiss.
class Updater : public QObject
{
    Q_OBJECT

public:
    using Ms = std::chrono::milliseconds;

    // Fixed at construction.
    struct Settings
    {
        // The manifest's address, and what its signature is checked with: the
        // public key (32 bytes; none: every signature is invalid) and the tag.
        QString manifestUrl;
        QByteArray publicKey;
        QString tag;
        QString currentVersion;
        // The program-data folder (update.log, installer.log) and the work
        // folders tried in order for the download.
        QString programDataDir;
        QStringList workDirs;
        // The program started again after the install, whose other running
        // instances the install ends.
        QString executable;
        // How the process ends after starting the update script.
        std::function<void(int code)> exit;
        // The install layer; the platform's own when empty.
        std::shared_ptr<UpdatePlatform> platform;

        Ms firstCheck{6000};
        Ms checkInterval{10800 * 1000};
        std::vector<Ms> retryBackoffs{Ms(20000), Ms(60000), Ms(180000), Ms(600000), Ms(1800000)};
        Ms manifestTimeout{20000};
        // A download fails when no byte comes for this long (also before
        // the answer begins).
        Ms silence{60000};
        int attempts = 3;
        // Wait before attempt n + 1: n times this.
        Ms attemptWait{3000};
        Ms exitDelay{800};

        // The program's own: the API's manifest path, BRAX_UPDATE_PUBLIC_KEY
        // (base64), BRAX_UPDATE_TAG, this build's version, ProgramData (else
        // the per-user data folder), the running executable.
        static Settings fromEnvironment();
    };

    static constexpr const char *defaultTag = "tavrin-brax";
    static constexpr const char *publicKeyEnvVar = "BRAX_UPDATE_PUBLIC_KEY";
    static constexpr const char *tagEnvVar = "BRAX_UPDATE_TAG";

    explicit Updater(QObject *parent = nullptr);
    Updater(Settings settings, QObject *parent = nullptr);
    ~Updater() override;

    const Settings &settings() const { return m_settings; }

    UpdateStatus status() const { return m_status; }
    // The manifest of a newer version, while one is known.
    const std::optional<UpdateManifest> &manifest() const { return m_manifest; }
    // Download progress, 0..1.
    double progress() const { return m_progress; }
    // Error code of the last failure or result ("uptodate", "check-failed",
    // "bad-signature", "bad-hash", "http 404", ...); empty for none.
    const QString &lastError() const { return m_lastError; }
    // The operator hid the banner until a check finds the newer version again.
    bool dismissed() const { return m_dismissed; }
    // The verified setup file, once downloaded.
    const QString &installer() const { return m_installer; }

    // Starts the check timers.
    void start();
    // Reads the manifest; done runs when the check has ended. Never fails.
    void check(bool manual = false, QObject *context = nullptr, std::function<void()> done = {});
    // Downloads (when available or error) and installs; the install ends the
    // program. done runs when it stops short of that.
    void updateNow(QObject *context = nullptr, std::function<void()> done = {});
    // Verifies the signature and downloads the setup file; done(true) when
    // it is ready.
    void download(QObject *context, std::function<void(bool ready)> done);
    // Installs the ready setup file; done runs when that failed or did not
    // start (on success the process ends).
    void install(QObject *context = nullptr, std::function<void()> done = {});
    // Hides the banner; notifies.
    void dismiss();
    // Stops the timers and the network; nothing more happens.
    void dispose();

    // Positive when version is newer than the running one, 0 when equal,
    // negative when older (the first three dotted numbers; "+build" ignored).
    int compareVersion(const QString &version) const;
    bool verifyUpdateSignature(const QString &sha256, const QString &signature, const QString &version) const;

    // The one status step: sets status and err (none unless given) and
    // notifies.
    void setStatus(UpdateStatus status, const QString &err = QString());
    // The manifest and the progress as the updater's work finds them; the
    // progress notifies, the manifest waits for the status step.
    void setManifest(std::optional<UpdateManifest> manifest);
    void setProgress(double progress);

    // Timers, for tests: how many automatic checks failed in a row and the
    // wait of the retry scheduled now (none when none is).
    int retryIndex() const { return m_retryIndex; }
    std::optional<Ms> retryDelay() const;
    bool timersRunning() const { return m_periodic.isActive() || m_firstCheck.isActive(); }

    // Appends one line to update.log, cutting a log over 204800 bytes to its
    // second half first. Errors are ignored.
    void log(const QString &message) const;
    QString logPath() const;

signals:
    void changed();

private:
    struct Attempt;
    void checkFailed(bool manual, const QString &error);
    void scheduleRetry();
    void runAttempt(int attempt, std::shared_ptr<std::function<void(bool)>> done);
    void startAttempt(std::function<void(const QString &error)> finished);
    void verifyAndInstall(std::function<void()> done);
    void launch(std::function<void()> done);
    void installFailed(const QString &error, const std::function<void()> &done);
    // The first work folder to be had, or empty with the failure's code.
    QString workDir(QString &error) const;

    Settings m_settings;
    UpdateStatus m_status = UpdateStatus::idle;
    std::optional<UpdateManifest> m_manifest;
    double m_progress = 0;
    QString m_lastError;
    bool m_dismissed = false;
    QString m_installer;
    int m_retryIndex = 0;
    bool m_disposed = false;
    QTimer m_periodic;
    QTimer m_firstCheck;
    QTimer m_retry;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_download;
};
