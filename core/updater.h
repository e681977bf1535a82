#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where the self-updater stands, in this order.
enum class UpdateStatus { idle, checking, available, downloading, ready, installing, error };

// The update manifest of a newer version of the program.
struct UpdateManifest
{
    QString version;
    QString url;
    QString sha256;
    QString signature;
    qint64 size = 0;
    QStringList notes;

    bool operator==(const UpdateManifest &) const = default;
};

// The self-updater of the process, owned by BraxApp for the whole run. The
// screens read its state (status, manifest, progress, err, dismissed) and
// listen to changed(); they call check, updateNow and dismiss.
class Updater : public QObject
{
    Q_OBJECT

public:
    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    UpdateStatus status() const { return m_status; }
    // The manifest of a newer version, while one is known.
    const std::optional<UpdateManifest> &manifest() const { return m_manifest; }
    // Download progress, 0..1.
    double progress() const { return m_progress; }
    // Error code of the last failure or result ("uptodate", "check-failed",
    // "bad-signature", "bad-hash", "http 404", ...); empty for none.
    const QString &err() const { return m_err; }
    // The operator hid the banner until a check finds the newer version again.
    bool dismissed() const { return m_dismissed; }

    // Starts the check timers.
    void start();
    // Reads the manifest; done runs when the check has ended. Never fails.
    void check(bool manual = false, QObject *context = nullptr, std::function<void()> done = {});
    // Downloads (when available or error) and installs; the install ends the
    // program. done runs when it stops short of that.
    void updateNow(QObject *context = nullptr, std::function<void()> done = {});
    // Hides the banner; notifies.
    void dismiss();

    // The one status step: sets status and err (none unless given) and
    // notifies.
    void setStatus(UpdateStatus status, const QString &err = QString());
    // The manifest and the progress as the updater's work finds them; the
    // progress notifies, the manifest waits for the status step.
    void setManifest(std::optional<UpdateManifest> manifest);
    void setProgress(double progress);

signals:
    void changed();

private:
    UpdateStatus m_status = UpdateStatus::idle;
    std::optional<UpdateManifest> m_manifest;
    double m_progress = 0;
    QString m_err;
    bool m_dismissed = false;
};
