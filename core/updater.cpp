/*
 * Finds, downloads, verifies and installs a newer version of the program, driven by one status.
 * Timers or the user start check(), which stores a manifest and moves to available; download()
 * verifies the signature, then runs attempts until a hashed setup file makes the status ready;
 * install() hashes that file again, writes the platform's script, starts it and exits. The status
 * is also the guard between these steps: a check leaves a running download, a ready file and an
 * install alone. Work stays on the object's thread except the second hashing, which runs in the
 * thread pool.
 */
#include "core/updater.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "core/app_data.h"
#include "core/app_version.h"
#include "core/endpoints.h"
#include "core/safe_call.h"
#include "core/update_platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

using json = nlohmann::json;

// 204800 bytes are 200 KiB; once the log is larger, the next entry first drops the older half of
// its lines.
constexpr qint64 kLogLimit = 204800;
// What the download asks of the network at a time, at most.
constexpr qint64 kReadBuffer = 256 * 1024;

// The error codes a failed attempt keeps as they are; others read "download-failed".
QString attemptCode(const QString &error)
{
    // The prefix includes the space, so "http 404" passes through, while "more bytes than
    // announced" or a disk error becomes the general code.
    if (error.startsWith(QLatin1String("http ")) || error == QLatin1String("bad-hash")
        || error == QLatin1String("no-work-dir") || error == QLatin1String("private-folder"))
        return error;
    return QStringLiteral("download-failed");
}

// The SHA-256 of a file in lower-case hex, read in pieces; empty when it
// cannot be read.
QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        // Pieces of 1 MiB keep memory use flat whatever the size of the setup.
        const QByteArray piece = file.read(1 << 20);
        // An empty piece alone is not an error; together with a file error it must stop the loop,
        // or the hash of a truncated read would be returned.
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        hash.addData(piece);
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// ---- settings ----

Updater::Settings Updater::Settings::fromEnvironment()
{
    Settings s;
    s.manifestUrl = apiBaseUrl() + QStringLiteral("/desktop/brax-latest.json");
    // The variable counts only when it is strict base64 of exactly 32 bytes, the length of an
    // Ed25519 public key. Otherwise the field keeps its default and a warning is written.
    const QByteArray key = qgetenv(publicKeyEnvVar).trimmed();
    if (!key.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == 32)
            s.publicKey = *decoded;
        else
            qWarning("%s is not a base64 Ed25519 public key; updates are refused", publicKeyEnvVar);
    }
    const QString tag = qEnvironmentVariable(tagEnvVar).trimmed();
    // An unset, empty or blank variable gives the default tag. The tag is part of the signed
    // message, so it must equal the one used when signing.
    s.tag = tag.isEmpty() ? QString::fromLatin1(defaultTag) : tag;
    s.currentVersion = QString::fromLatin1(kAppVersion);
    // The shared program-data folder when there is one; the per-user data
    // folder otherwise (never the shared temporary folder).
    const QString programData = qEnvironmentVariable("ProgramData");
    const QString userData = appDataDirectory();
    if (!programData.isEmpty()) {
        // workDir() tries the folders in this order, so the per-user one is used only when the
        // shared one is unavailable. Both logs go to programDataDir, whichever work folder is
        // taken.
        s.programDataDir = QDir(programData).filePath(QStringLiteral("Tavrin Brax"));
        s.workDirs = {QDir(s.programDataDir).filePath(QStringLiteral("update")),
                      QDir(userData).filePath(QStringLiteral("update"))};
    } else {
        s.programDataDir = userData;
        s.workDirs = {QDir(userData).filePath(QStringLiteral("update"))};
    }
    s.executable = QCoreApplication::applicationFilePath();
    // Kept as a function in the settings, so whoever supplies them decides how the program ends
    // after the script has started.
    s.exit = [](int code) { QCoreApplication::exit(code); };
    return s;
}

// ---- life ----

Updater::Updater(QObject *parent) : Updater(Settings::fromEnvironment(), parent) {}

Updater::Updater(Settings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_network(new QNetworkAccessManager(this))
{
    if (!m_settings.platform)
        m_settings.platform = UpdatePlatform::create();
    // scheduleRetry() indexes this list and needs at least one entry; the filler is 1800000 ms,
    // half an hour.
    if (m_settings.retryBackoffs.empty())
        m_settings.retryBackoffs = {Ms(1800000)};
    // The first check and the retry fire once per start, while the periodic timer repeats. All of
    // them lead to the same automatic check.
    m_firstCheck.setSingleShot(true);
    m_retry.setSingleShot(true);
    const auto automatic = [this] { callSafely("Updater", [this] { check(false); }); };
    connect(&m_firstCheck, &QTimer::timeout, this, automatic);
    connect(&m_periodic, &QTimer::timeout, this, automatic);
    connect(&m_retry, &QTimer::timeout, this, automatic);
}

Updater::~Updater()
{
    dispose();
}

void Updater::start()
{
    if (m_disposed)
        return;
    // Calling start() again restarts both waits from zero; a pending retry is left alone.
    m_periodic.stop();
    m_firstCheck.stop();
    m_firstCheck.start(m_settings.firstCheck);
    m_periodic.start(m_settings.checkInterval);
}

void Updater::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that check(), download() and install() refuse new work and delayed steps stop
    // when they wake. A second call, such as the one from the destructor, then does nothing.
    m_disposed = true;
    m_periodic.stop();
    m_firstCheck.stop();
    m_retry.stop();
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
        // abort() emits finished at once, which would run the handlers on an object being shut
        // down. Cutting the connection first prevents that, and also means the callbacks of
        // running requests are not called.
        reply->disconnect(this);
        reply->abort();
    }
}

void Updater::dismiss()
{
    // Only the flag changes: status and manifest stay, so the update can still be installed. The
    // next check that finds a newer version clears it.
    m_dismissed = true;
    emit changed();
}

void Updater::setStatus(UpdateStatus status, const QString &err)
{
    m_status = status;
    // The text is replaced with every status, so an old error does not outlive the state it
    // belonged to.
    m_lastError = err;
    emit changed();
}

void Updater::setManifest(std::optional<UpdateManifest> manifest)
{
    // Emits nothing; the callers here set a status right afterwards, and that signal announces
    // both changes together.
    m_manifest = std::move(manifest);
}

void Updater::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    emit changed();
}

std::optional<Updater::Ms> Updater::retryDelay() const
{
    if (!m_retry.isActive())
        return std::nullopt;
    // This is the whole length of the running wait, not the time left.
    return Ms(m_retry.interval());
}

// ---- versions and signatures ----

int Updater::compareVersion(const QString &version) const
{
    const auto parts = [](const QString &text) {
        // Takes the text before "+" and its first three numbers, with 0 for a missing or
        // unreadable one: "1.4.2+17" gives 1, 4, 2 and "2" gives 2, 0, 0. Builds that differ only
        // after the plus therefore compare as equal.
        const QStringList pieces = text.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
        std::array<int, 3> n{0, 0, 0};
        for (int i = 0; i < 3 && i < pieces.size(); ++i) {
            bool ok = false;
            const int v = pieces[i].trimmed().toInt(&ok);
            n[std::size_t(i)] = ok ? v : 0;
        }
        return n;
    };
    const auto given = parts(version);
    const auto current = parts(m_settings.currentVersion);
    for (std::size_t i = 0; i < 3; ++i) {
        // The first difference decides and only its sign matters. Numbers are compared, not text:
        // 1.10.0 against 1.9.3 gives 10 - 9 = 1, so it is newer.
        if (given[i] != current[i])
            return given[i] - current[i];
    }
    return 0;
}

bool Updater::verifyUpdateSignature(const QString &sha256, const QString &signature, const QString &version) const
{
    try {
        // A missing or wrong-sized key refuses every update instead of skipping the check.
        if (m_settings.publicKey.size() != 32)
            return false;
        const auto decoded =
            QByteArray::fromBase64Encoding(signature.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // An Ed25519 signature is 64 bytes; other lengths and broken base64 are refused before the
        // crypto call.
        if (!decoded || decoded.decoded.size() != 64)
            return false;
        // The signed text is tag|version|sha256 in UTF-8. Including the version ties a signature
        // to one release, and the hash ties it to the file checked later. Order, separators and
        // letter case must match the signing side exactly.
        const QByteArray message =
            (m_settings.tag + QLatin1Char('|') + version + QLatin1Char('|') + sha256.toLower()).toUtf8();
        return Crypto::ed25519Verify(m_settings.publicKey, message, *decoded);
    } catch (...) {
        return false;
    }
}

// ---- the log ----

QString Updater::logPath() const
{
    return QDir(m_settings.programDataDir).filePath(QStringLiteral("update.log"));
}

void Updater::log(const QString &message) const
{
    // Logging is best effort: a failure of any kind is swallowed, so it cannot stop a check or an
    // installation.
    try {
        if (!QDir().mkpath(m_settings.programDataDir))
            return;
        const QString path = logPath();
        if (QFileInfo(path).size() > kLogLimit) {
            QFile old(path);
            if (old.open(QIODevice::ReadOnly)) {
                const QStringList pieces = QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'));
                old.close();
                // Keeps the newer half by count of lines, not bytes: of 1000 pieces the last 500
                // remain.
                const QString kept = pieces.mid(pieces.size() / 2).join(QLatin1Char('\n')) + QLatin1Char('\n');
                // The old log is replaced only by commit(), so a failed write leaves it whole.
                QSaveFile cut(path);
                if (cut.open(QIODevice::WriteOnly)) {
                    cut.write(kept.toUtf8());
                    cut.commit();
                }
            }
        }
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return;
        const QDateTime now = Clock::now();
        // The clock text has milliseconds; three zeros pad it to six digits, so .123 is written as
        // .123000.
        const QString at = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
        file.write((at + QStringLiteral(" [") + m_settings.currentVersion + QStringLiteral("] ") + message
                    + QLatin1Char('\n'))
                       .toUtf8());
    } catch (...) {
    }
}

// ---- checking ----

void Updater::check(bool manual, QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // A refused check still reports to the caller, so someone waiting for it is not left hanging.
    if (m_disposed || m_status == UpdateStatus::downloading || m_status == UpdateStatus::installing
        || m_status == UpdateStatus::ready) {
        callback("Updater::check");
        return;
    }
    setStatus(UpdateStatus::checking);

    QNetworkRequest request{QUrl(m_settings.manifestUrl, QUrl::TolerantMode)};
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", "no-cache");
    QNetworkReply *reply = m_network->get(request);
    auto *timeout = new QTimer(reply);
    // An abort arrives as an ordinary finished signal. This flag, shared by both handlers, is how
    // the second one tells a time-out from another network error.
    auto timedOut = std::make_shared<bool>(false);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timeout->start(m_settings.manifestTimeout);

    connect(reply, &QNetworkReply::finished, this, [this, reply, timeout, timedOut, manual, callback] {
        timeout->stop();
        // Deletion is deferred to the event loop, so the reply can still be read below, and it is
        // arranged before any early return.
        reply->deleteLater();
        callSafely("Updater::check", [&] {
            // A download, a ready file or an install since: this check changes nothing.
            if (m_status == UpdateStatus::downloading || m_status == UpdateStatus::ready
                || m_status == UpdateStatus::installing)
                return;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // No HTTP status means that no answer came, as with a failed lookup or a refused
            // connection.
            if (!status.isValid()) {
                checkFailed(manual, *timedOut ? QStringLiteral("time-out") : reply->errorString());
                return;
            }
            if (status.toInt() != 200) {
                checkFailed(manual, QStringLiteral("http ") + QString::number(status.toInt()));
                return;
            }
            const QByteArray body = reply->readAll();
            // With exceptions turned off, malformed text yields a discarded value, which is then
            // handled like a manifest of the wrong form.
            const json value = json::parse(body.begin(), body.end(), nullptr, false);
            std::optional<UpdateManifest> manifest = value.is_discarded() ? std::nullopt : UpdateManifest::fromJson(value);
            if (!manifest) {
                checkFailed(manual, QStringLiteral("invalid manifest"));
                return;
            }
            // Any valid manifest ends the run of failures, even one without a newer version, so
            // the next failure starts again with the shortest listed step.
            m_retryIndex = 0;
            m_retry.stop();
            // Only a strictly newer version is offered; an equal or older one clears the manifest.
            if (compareVersion(manifest->version) > 0) {
                log(QStringLiteral("نسخهٔ تازه ") + manifest->version + QStringLiteral(" پیدا شد"));
                setManifest(std::move(manifest));
                m_dismissed = false;
                setStatus(UpdateStatus::available);
            } else {
                setManifest(std::nullopt);
                // "uptodate" travels in the error text although the status is idle; it answers a
                // user who asked, and automatic checks leave the text empty.
                setStatus(UpdateStatus::idle, manual ? QStringLiteral("uptodate") : QString());
            }
        });
        callback("Updater::check");
    });
}

void Updater::checkFailed(bool manual, const QString &error)
{
    log(QStringLiteral("بررسی نسخه ناموفق: ") + error);
    // The earlier offer is dropped as well, so after a failed check download() has nothing to
    // fetch.
    setManifest(std::nullopt);
    // A manual failure is shown and schedules no retry; an automatic one stays quiet, returns to
    // idle and tries again later.
    if (manual) {
        setStatus(UpdateStatus::error, QStringLiteral("check-failed"));
        return;
    }
    setStatus(UpdateStatus::idle);
    scheduleRetry();
}

void Updater::scheduleRetry()
{
    m_retry.stop();
    const auto &backoffs = m_settings.retryBackoffs;
    // The index stops at the last entry: with waits of 5 and 30 minutes, failures wait 5, 30, 30
    // and so on until a check succeeds.
    const std::size_t at = std::size_t(std::clamp<int>(m_retryIndex, 0, int(backoffs.size()) - 1));
    ++m_retryIndex;
    m_retry.start(backoffs[at]);
}

// ---- updating ----

void Updater::updateNow(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    // From error the whole download is repeated, including after a failed installation. Any other
    // status goes straight to install(), which does nothing unless a file is ready.
    if (m_status == UpdateStatus::available || m_status == UpdateStatus::error) {
        download(this, [this, callback](bool ready) {
            if (!ready) {
                callback("Updater::updateNow");
                return;
            }
            install(this, [callback] { callback("Updater::updateNow"); });
        });
        return;
    }
    install(this, [callback] { callback("Updater::updateNow"); });
}

void Updater::download(QObject *context, std::function<void(bool)> done)
{
    ContextCallback<bool> callback(context, std::move(done));
    // Refused without touching the status, so a second call cannot disturb a running download.
    if (m_disposed || !m_manifest || m_status == UpdateStatus::downloading) {
        callback("Updater::download", false);
        return;
    }
    setProgress(0);
    // The status stays downloading through all attempts and the waits between them. That keeps
    // check() from replacing the manifest, which the attempts read without testing it.
    setStatus(UpdateStatus::downloading);
    // Checked before any byte is requested, and not retried, since the same manifest would fail
    // again.
    if (!verifyUpdateSignature(m_manifest->sha256, m_manifest->signature, m_manifest->version)) {
        log(QStringLiteral("امضای نسخهٔ ") + m_manifest->version + QStringLiteral(" معتبر نیست؛ دانلود نشد"));
        setStatus(UpdateStatus::error, QStringLiteral("bad-signature"));
        callback("Updater::download", false);
        return;
    }
    // Held by a shared pointer because it is passed from attempt to attempt and through the timer
    // between them.
    auto finished = std::make_shared<std::function<void(bool)>>(
        [callback](bool ready) { callback("Updater::download", ready); });
    runAttempt(1, finished);
}

void Updater::runAttempt(int attempt, std::shared_ptr<std::function<void(bool)>> done)
{
    startAttempt([this, attempt, done](const QString &error) {
        // After dispose() the chain ends silently: no status, no further attempt, no callback.
        if (m_disposed)
            return;
        if (error.isEmpty()) {
            setProgress(1);
            log(QStringLiteral("دانلود نسخهٔ ") + m_manifest->version + QStringLiteral(" کامل و تأیید شد (تلاش ") + QString::number(attempt)
                + QLatin1Char(')'));
            // Must come before the callback: updateNow() calls install() from there, and install()
            // accepts only this status.
            setStatus(UpdateStatus::ready);
            (*done)(true);
            return;
        }
        log(QStringLiteral("دانلود ناموفق (تلاش ") + QString::number(attempt) + QStringLiteral(" از ")
            + QString::number(m_settings.attempts) + QStringLiteral("): ") + error);
        setProgress(0);
        const QString code = attemptCode(error);
        // Only the last failure becomes visible as an error; earlier ones go to the log and reset
        // the progress.
        if (attempt >= m_settings.attempts) {
            setStatus(UpdateStatus::error, code);
            (*done)(false);
            return;
        }
        // The wait grows with the attempt number: with 2 seconds and 3 attempts, it is 2 seconds
        // after the first and 4 after the second.
        QTimer::singleShot(m_settings.attemptWait * attempt, this, [this, attempt, done] {
            if (!m_disposed)
                runAttempt(attempt + 1, done);
        });
    });
}

QString Updater::workDir(QString &error) const
{
    for (const QString &dir : m_settings.workDirs) {
        switch (m_settings.platform->preparePrivateFolder(dir)) {
        case PrivateFolder::ready:
            return dir;
        case PrivateFolder::unavailable:
            // Continues the loop over the folders, not the switch.
            continue;
        case PrivateFolder::untrusted:
            // Somebody else could swap the setup before it runs elevated;
            // the installer's log would still go beside this folder, so no
            // other folder is taken instead.
            error = QStringLiteral("private-folder");
            return {};
        }
    }
    // Reached when no folder could be had, or when the list is empty.
    error = QStringLiteral("no-work-dir");
    return {};
}

// State of one download attempt, shared by the handlers of its reply. A new attempt gets a new
// object, so hash and byte count start from zero.
struct Updater::Attempt
{
    QString setup;
    QString part;
    std::unique_ptr<QFile> file;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 received = 0;
    // Unset until the first body data arrives; a value below 1 means the length is unknown, which
    // turns off the length limit and the progress.
    std::optional<qint64> total;
    bool over = false;
    std::function<void(const QString &)> finished;
};

void Updater::startAttempt(std::function<void(const QString &)> finished)
{
    QString error;
    const QString dir = workDir(error);
    if (dir.isEmpty()) {
        // Reported at once, before this call returns, so the caller must be ready for the result
        // immediately.
        finished(error);
        return;
    }
    auto a = std::make_shared<Attempt>();
    a->setup = QDir(dir).filePath(QStringLiteral("TavrinBrax-Setup-") + m_manifest->version + QStringLiteral(".exe"));
    // Bytes go to a separate name, so the setup name appears only after the hash has matched.
    a->part = a->setup + QStringLiteral(".part");
    a->finished = std::move(finished);
    // Attempts do not resume; a leftover from an earlier one is discarded.
    QFile::remove(a->part);
    a->file = std::make_unique<QFile>(a->part);
    if (!a->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString error = a->file->errorString();
        a->file.reset();
        a->finished(error);
        return;
    }

    QNetworkRequest request{QUrl(m_manifest->url, QUrl::TolerantMode)};
    // Silence before the answer begins or during it ends the attempt.
    request.setTransferTimeout(int(m_settings.silence.count()));
    QNetworkReply *reply = m_network->get(request);
    // Limits what the network layer holds unread, so a slow disk slows the transfer instead of
    // filling memory.
    reply->setReadBufferSize(kReadBuffer);
    m_download = reply;
    const qint64 manifestSize = m_manifest->size;

    // Ends the attempt once: the file closed, a partial file removed.
    const auto end = [this, a, reply](const QString &error) {
        if (a->over)
            return;
        // Set before abort() and before the callback, so a late signal of this reply cannot end
        // the attempt twice.
        a->over = true;
        if (a->file) {
            a->file->close();
            a->file.reset();
        }
        if (!error.isEmpty()) {
            // Still running means the end came from a data handler. The finished handler, which
            // normally schedules the deletion, is disconnected here, so that is done in its place.
            if (reply->isRunning()) {
                reply->disconnect(this);
                reply->abort();
                reply->deleteLater();
            }
            QFile::remove(a->part);
        }
        a->finished(error);
    };
    const auto statusOf = [reply] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // 0 stands for no HTTP status at all.
        return status.isValid() ? status.toInt() : 0;
    };

    connect(reply, &QNetworkReply::readyRead, this, [this, a, reply, end, statusOf, manifestSize] {
        callSafely("Updater::download", [&] {
            if (a->over)
                return;
            const int status = statusOf();
            // Stops at the first data of an error page, so its body never enters the file or the
            // hash.
            if (status != 200) {
                end(QStringLiteral("http ") + QString::number(status));
                return;
            }
            if (!a->total) {
                const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                // The server's length wins over the manifest's size; a manifest without a size
                // gives 0.
                a->total = length.isValid() ? length.toLongLong() : manifestSize;
            }
            const QByteArray piece = reply->readAll();
            a->received += piece.size();
            // Stops an endless or oversized body early: with 1000 announced, byte 1001 ends the
            // attempt. Too few bytes are left for the hash to catch.
            if (*a->total >= 1 && a->received > *a->total) {
                end(QStringLiteral("more bytes than announced"));
                return;
            }
            // A short write, as on a full disk, counts as a failure; hashing it anyway would vouch
            // for bytes that are not in the file.
            if (a->file->write(piece) != piece.size()) {
                end(a->file->errorString());
                return;
            }
            a->hash.addData(piece);
            if (*a->total >= 1)
                setProgress(double(a->received) / double(*a->total));
        });
    });

    connect(reply, &QNetworkReply::finished, this, [this, a, reply, end, statusOf] {
        reply->deleteLater();
        callSafely("Updater::download", [&] {
            if (a->over)
                return;
            const int status = statusOf();
            if (status == 0 || reply->error() != QNetworkReply::NoError) {
                // An HTTP error keeps its number in the text. A transfer that broke off after a
                // 200 gives the network's own text instead.
                if (status != 0 && status != 200) {
                    end(QStringLiteral("http ") + QString::number(status));
                    return;
                }
                end(reply->errorString());
                return;
            }
            if (status != 200) {
                end(QStringLiteral("http ") + QString::number(status));
                return;
            }
            // Collects what arrived after the last data signal. That signal may not have come at
            // all, which is why the total is tested for a value below.
            const QByteArray rest = reply->readAll();
            a->received += rest.size();
            if (a->total && *a->total >= 1 && a->received > *a->total) {
                end(QStringLiteral("more bytes than announced"));
                return;
            }
            if (a->file->write(rest) != rest.size()) {
                end(a->file->errorString());
                return;
            }
            a->hash.addData(rest);
            // Written data may still sit in a buffer; flushing first brings a late write error to
            // light before the file is accepted.
            if (!a->file->flush()) {
                end(a->file->errorString());
                return;
            }
            a->file->close();
            if (QString::fromLatin1(a->hash.result().toHex()) != m_manifest->sha256) {
                end(QStringLiteral("bad-hash"));
                return;
            }
            // QFile::rename() does not overwrite, so a setup left by an earlier download must go
            // first.
            QFile::remove(a->setup);
            if (!QFile::rename(a->part, a->setup)) {
                end(QStringLiteral("the setup file could not take its name"));
                return;
            }
            // Owner only, and executable because the shell script runs the file directly.
            QFile::setPermissions(a->setup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Must be set before end(), whose callback can lead straight into install(), and that
            // reads this path.
            m_installer = a->setup;
            end(QString());
        });
    });
}

// ---- installing ----

void Updater::install(QObject *context, std::function<void()> done)
{
    ContextCallback<> callback(context, std::move(done));
    const auto finish = [callback] { callback("Updater::install"); };
    // All of these are needed: a path alone may be left from an earlier download whose
    // installation failed.
    if (m_disposed || m_installer.isEmpty() || m_status != UpdateStatus::ready) {
        finish();
        return;
    }
    setStatus(UpdateStatus::installing);
    verifyAndInstall(finish);
}

void Updater::verifyAndInstall(std::function<void()> done)
{
    // The file waited in the work folder: its length and its bytes are
    // checked again, off the UI thread, right before it runs.
    const QString path = m_installer;
    // Copied on the object's own thread, so the pool thread works on its own values and reads no
    // members.
    const qint64 size = m_manifest ? m_manifest->size : 0;
    const QString sha = m_manifest ? m_manifest->sha256 : QString();
    QPointer<Updater> self(this);
    QThreadPool::globalInstance()->start([self, path, size, sha, done] {
        const QFileInfo info(path);
        // Cheap tests run first, so a missing file or a wrong length is refused without hashing. A
        // size of 0 or less skips only the length test.
        const bool intact = info.isFile() && (size <= 0 || info.size() == size) && fileSha256(path) == sha;
        // Queued back to the object's thread, where status and signals belong.
        QMetaObject::invokeMethod(
            self.data(),
            [self, intact, done] {
                // The object may have been destroyed or disposed of while the file was hashed;
                // then nothing is installed and the callback is not called.
                if (!self || self->m_disposed)
                    return;
                if (!intact) {
                    self->installFailed(QStringLiteral("فایل نصبکننده سالم نیست"), done);
                    return;
                }
                self->launch(done);
            },
            Qt::QueuedConnection);
    });
}

void Updater::launch(std::function<void()> done)
{
    try {
        // An instance that could not be ended is only logged; the installation goes on.
        if (const QString error = m_settings.platform->endOtherInstances(m_settings.executable); !error.isEmpty())
            log(QStringLiteral("بستن پنجرههای دیگر ناموفق: ") + error);
        QDir().mkpath(m_settings.programDataDir);
        const QString installerLog = QDir(m_settings.programDataDir).filePath(QStringLiteral("installer.log"));
        // The script lies beside the setup, inside the folder that was prepared for this user.
        const QString script = QFileInfo(m_installer).dir().filePath(m_settings.platform->scriptName());
        // commit() puts the script in place complete or not at all, and it must succeed before the
        // script is started.
        QSaveFile file(script);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(m_settings.platform->script(m_installer, installerLog, m_settings.executable)) < 0
            || !file.commit()) {
            installFailed(file.errorString(), done);
            return;
        }
        log(QStringLiteral("اجرای نصبکننده ") + m_installer);
        if (const QString error = m_settings.platform->startScript(script); !error.isEmpty()) {
            installFailed(error, done);
            return;
        }
        // The delay returns to the event loop first. On this path the callback is not called and
        // the status stays installing until the exit.
        QTimer::singleShot(m_settings.exitDelay, this, [this] {
            if (m_settings.exit)
                m_settings.exit(0);
        });
    } catch (const std::exception &e) {
        installFailed(QString::fromUtf8(e.what()), done);
    }
}

void Updater::installFailed(const QString &error, const std::function<void()> &done)
{
    log(QStringLiteral("اجرای نصبکننده ناموفق: ") + error);
    // The status is set before the callback, so the caller already sees the error. From here
    // updateNow() begins with a new download.
    setStatus(UpdateStatus::error, QStringLiteral("install-failed"));
    if (done)
        done();
}
