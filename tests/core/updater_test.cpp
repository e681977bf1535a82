// The updater against the cloud stand-in on loopback, down to the install:
// the stand-in serves the test setup program as the installer, the update
// script runs it, and it starts "the program" again (another copy of it).
#include "core/updater.h"

#include "core/app_data.h"
#include "core/update_platform.h"
#include "support/test_clock.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using Ms = std::chrono::milliseconds;
using Fault = CloudStandin::UpdateFault;

// One program plays two parts: its bytes are served as the installer, and a copy of it is the
// program that gets updated.
const QString testSetup = QStringLiteral(BRAX_BINARY_DIR "/tools/test_setup/test_setup");

// A file that is missing or cannot be opened reads as empty, so the helpers below can poll for
// files that do not exist yet.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.listen());
        ASSERT_TRUE(QFileInfo::exists(testSetup)) << "build tools/test_setup first";
        installer = readAll(testSetup);
        standin.offerUpdate(QStringLiteral("1.14.0"), installer, {QStringLiteral("یک"), QStringLiteral("دو")});
        // "The program": a copy of the test setup program under the program's name.
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        executable = dir.filePath(QStringLiteral("bin/tavrin_brax"));
        ASSERT_TRUE(QFile::copy(testSetup, executable));
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        record = dir.filePath(QStringLiteral("record.txt"));
        // Child processes inherit the variable, so the lingering program, the setup run by the
        // script and the program started again all write to this one record. It has to be set
        // before any of them starts.
        qputenv("BRAX_TEST_SETUP_RECORD", record.toUtf8());
    }

    void TearDown() override
    {
        updater.reset();
        qunsetenv("BRAX_TEST_SETUP_RECORD");
    }

    // Everything lies under the temporary folder, and the waits are cut to milliseconds. Tests
    // change single fields of the result before they pass it to make().
    Updater::Settings settings()
    {
        Updater::Settings s;
        s.manifestUrl = standin.baseUrl() + QStringLiteral("/desktop/brax-latest.json");
        s.publicKey = QByteArray::fromBase64(standin.updatePublicKey().toLatin1());
        s.tag = QString::fromLatin1(CloudStandin::defaultUpdateTag);
        s.currentVersion = QStringLiteral("1.13.0");
        s.programDataDir = dir.filePath(QStringLiteral("programdata"));
        s.workDirs = {dir.filePath(QStringLiteral("programdata/update"))};
        s.executable = executable;
        // Records the code and lets the test process live on; an empty exitCodes therefore shows
        // that no exit was asked for.
        s.exit = [this](int code) { exitCodes.push_back(code); };
        s.firstCheck = Ms(10);
        s.checkInterval = Ms(3600 * 1000);
        s.attemptWait = Ms(20);
        s.silence = Ms(3000);
        s.exitDelay = Ms(10);
        return s;
    }

    // Replaces the fixture's updater. The previous one is destroyed here, so a reference from an
    // earlier make() must not be used afterwards.
    Updater &make(std::optional<Updater::Settings> s = std::nullopt)
    {
        updater = std::make_unique<Updater>(s ? *s : settings());
        return *updater;
    }

    // An ASSERT in a helper leaves only the helper, so the calling test goes on and has to check
    // the status itself.
    void check(bool manual)
    {
        bool done = false;
        updater->check(manual, nullptr, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    // ASSERT cannot be used in a function that returns a value, hence EXPECT; a callback that
    // never comes counts as a failed download.
    bool download()
    {
        std::optional<bool> ready;
        updater->download(nullptr, [&](bool r) { ready = r; });
        EXPECT_TRUE(spinUntil([&] { return ready.has_value(); }));
        return ready.value_or(false);
    }

    // Counts by the route's pattern, so requests for any version are included. Tests with several
    // rows compare it with the count before the row.
    int installerRequests() const { return standin.http().count("GET", QStringLiteral("/desktop/installer/{version}")); }
    QString workDir() const { return dir.filePath(QStringLiteral("programdata/update")); }
    QStringList workFiles() const { return QDir(workDir()).entryList(QDir::Files); }
    QStringList logLines() const
    {
        return QString::fromUtf8(readAll(updater->logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList records() const
    {
        return QString::fromUtf8(readAll(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    CloudStandin standin;
    QByteArray installer;
    QString executable;
    QString record;
    std::vector<int> exitCodes;
    std::unique_ptr<Updater> updater;
};

TEST_F(UpdaterTest, VersionsCompareByTheirFirstThreeNumbers)
{
    Updater &u = make();
    // Only the sign of the second number counts. The current version is 1.13.0: a missing third
    // number reads as 0, while a fourth number and a build after the plus sign are ignored. 1.x.0
    // comes out older, as it would with x taken as 0.
    const std::pair<const char *, int> cases[] = {
        {"1.13.0", 0},  {"1.13.0+20", 0}, {"1.13", 0},    {"1.13.0.9", 0}, {"1.13.1+5", 1},
        {"1.14.0", 1},  {"2.0.0", 1},     {"1.12.9", -1}, {"1.x.0", -13},  {" 1 . 13 . 1 ", 1},
    };
    for (const auto &[version, sign] : cases) {
        SCOPED_TRACE(version);
        const int got = u.compareVersion(QString::fromLatin1(version));
        // Both sides are reduced to -1, 0 or 1, since compareVersion promises no particular size
        // of difference here.
        EXPECT_EQ(got > 0 ? 1 : got < 0 ? -1 : 0, sign > 0 ? 1 : sign < 0 ? -1 : 0);
    }
}

TEST_F(UpdaterTest, ManifestsAreReadStrictly)
{
    // Each row changes a copy of this manifest. The signature is not made anew, so a row such as
    // the one with a build number also shows that fromJson checks the form only;
    // verifyUpdateSignature does the rest.
    const json good = standin.updateManifest();
    struct Case
    {
        const char *name;
        std::function<void(json &)> change;
        bool valid;
    };
    // The version is limited to numbers, dots and a build because it becomes part of the setup's
    // file name, which is also written into the script. For the size, the greatest signed 64-bit
    // number passes, while 2^63 as a real is one more and is refused before any conversion could
    // overflow.
    const Case cases[] = {
        {"as served", [](json &) {}, true},
        {"not an object", [](json &m) { m = json::array({1}); }, false},
        {"no signature", [](json &m) { m.erase("signature"); }, false},
        {"version not a text", [](json &m) { m["version"] = 114; }, false},
        {"https elsewhere", [](json &m) { m["url"] = "https://dl.example.ir/setup.exe"; }, true},
        {"plain http elsewhere", [](json &m) { m["url"] = "http://dl.example.ir/setup.exe"; }, false},
        {"not an address", [](json &m) { m["url"] = "setup.exe"; }, false},
        {"build number", [](json &m) { m["version"] = "1.14.0+27"; }, true},
        {"version with a path", [](json &m) { m["version"] = "1.14.0\\..\\..\\x"; }, false},
        {"version with a command", [](json &m) { m["version"] = "1.14.0 & del *"; }, false},
        {"version with letters", [](json &m) { m["version"] = "v1.14"; }, false},
        {"short sha256", [](json &m) { m["sha256"] = std::string(63, 'a'); }, false},
        {"sha256 not hex", [](json &m) { m["sha256"] = std::string(64, 'g'); }, false},
        {"size as text", [](json &m) { m["size"] = "12"; }, false},
        {"size null", [](json &m) { m["size"] = nullptr; }, true},
        {"size past 64 bits", [](json &m) { m["size"] = 18446744073709551615ULL; }, false},
        {"size of 1e300", [](json &m) { m["size"] = 1e300; }, false},
        {"size of 2^63 as a real", [](json &m) { m["size"] = 9223372036854775808.0; }, false},
        {"greatest size", [](json &m) { m["size"] = 9223372036854775807LL; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        json m = good;
        c.change(m);
        EXPECT_EQ(UpdateManifest::fromJson(m).has_value(), c.valid);
    }
    json m = good;
    // What may vary is brought into one form: the hash becomes lower case, 12.9 is cut to 12, and
    // notes that are not text are left out.
    m["sha256"] = QString::fromStdString(good["sha256"].get<std::string>()).toUpper().toStdString();
    m["size"] = 12.9;
    m["notes"] = json::array({"a", 3, nullptr, "b"});
    const auto read = UpdateManifest::fromJson(m);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sha256, QString::fromStdString(good["sha256"].get<std::string>()));
    EXPECT_EQ(read->size, 12);
    EXPECT_EQ(read->notes, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    m.erase("size");
    m.erase("notes");
    // Without a size the manifest stays valid and reports 0, which stands for an unknown length.
    EXPECT_EQ(UpdateManifest::fromJson(m)->size, 0);
}

TEST_F(UpdaterTest, SignaturesCoverTagVersionAndHash)
{
    const json m = standin.updateManifest();
    const QString sha = QString::fromStdString(m["sha256"].get<std::string>());
    const QString sig = QString::fromStdString(m["signature"].get<std::string>());
    Updater &u = make();
    EXPECT_TRUE(u.verifyUpdateSignature(sha, sig, QStringLiteral("1.14.0")));
    // The letter case of the hash makes no difference to the result, though the signature was made
    // over one spelling of it.
    EXPECT_TRUE(u.verifyUpdateSignature(sha.toUpper(), sig, QStringLiteral("1.14.0")));
    EXPECT_FALSE(u.verifyUpdateSignature(sha, sig, QStringLiteral("1.14.1")));
    EXPECT_FALSE(u.verifyUpdateSignature(QString(64, QLatin1Char('0')), sig, QStringLiteral("1.14.0")));
    // Text that is not Base64, and AAAA, which decodes to just three bytes, must give false and
    // not throw.
    EXPECT_FALSE(u.verifyUpdateSignature(sha, QStringLiteral("not base64!"), QStringLiteral("1.14.0")));
    EXPECT_FALSE(u.verifyUpdateSignature(sha, QStringLiteral("AAAA"), QStringLiteral("1.14.0")));

    // The tag is part of what is signed, so a signature made for one tag does not hold for
    // another. The call to make() below ends the life of u.
    Updater::Settings otherTag = settings();
    otherTag.tag = QStringLiteral("other");
    EXPECT_FALSE(make(otherTag).verifyUpdateSignature(sha, sig, QStringLiteral("1.14.0")));
    Updater::Settings noKey = settings();
    // With no key nothing verifies, not even the signature accepted above.
    noKey.publicKey.clear();
    EXPECT_FALSE(make(noKey).verifyUpdateSignature(sha, sig, QStringLiteral("1.14.0")));
}

TEST_F(UpdaterTest, ChecksTellWhetherANewerVersionExists)
{
    struct Case
    {
        const char *name;
        const char *offered; // null: scripted answer
        std::optional<HttpResponse> answer;
        bool manual;
        UpdateStatus status;
        const char *err;
        bool retry;
    };
    // The same failure ends differently by who asked. A manual check shows an error and plans no
    // retry; an automatic one stays idle without an error and sets a retry delay. A 304 counts as
    // a failure as well, and uptodate is reported to a manual check only.
    const Case cases[] = {
        {"same version, manual", "1.13.0", std::nullopt, true, UpdateStatus::idle, "uptodate", false},
        {"same version, automatic", "1.13.0", std::nullopt, false, UpdateStatus::idle, "", false},
        {"older version", "1.12.0", std::nullopt, true, UpdateStatus::idle, "uptodate", false},
        {"newer with a build", "1.13.1+5", std::nullopt, false, UpdateStatus::available, "", false},
        {"500, manual", nullptr, HttpResponse::empty(500), true, UpdateStatus::error, "check-failed", false},
        {"500, automatic", nullptr, HttpResponse::empty(500), false, UpdateStatus::idle, "", true},
        {"304, automatic", nullptr, HttpResponse::empty(304), false, UpdateStatus::idle, "", true},
        {"HTML page", nullptr, HttpResponse::html(200, "<html>maintenance</html>"), true, UpdateStatus::error,
         "check-failed", false},
        {"http installer address", nullptr, std::nullopt, true, UpdateStatus::error, "check-failed", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes an answer scripted for an earlier row, which would otherwise stand in for the
        // version offered here.
        standin.http().clearScripts();
        if (c.offered) {
            standin.offerUpdate(QString::fromLatin1(c.offered), installer);
        } else if (c.answer) {
            standin.http().script("GET", QStringLiteral("/desktop/brax-latest.json"), *c.answer);
        } else {
            json m = standin.updateManifest();
            m["url"] = "http://dl.example.ir/setup.exe";
            standin.http().script("GET", QStringLiteral("/desktop/brax-latest.json"), HttpResponse::json(200, m));
        }
        Updater &u = make();
        // Hidden before the check, so that dismissed() being false further down can only come from
        // the check itself.
        u.dismiss();
        check(c.manual);
        EXPECT_EQ(u.status(), c.status);
        EXPECT_EQ(u.lastError(), QString::fromLatin1(c.err));
        EXPECT_EQ(u.manifest().has_value(), c.status == UpdateStatus::available);
        EXPECT_EQ(u.retryDelay().has_value(), c.retry);
        if (c.status == UpdateStatus::available) {
            EXPECT_FALSE(u.dismissed());
            EXPECT_EQ(u.manifest()->version, QString::fromLatin1(c.offered));
        }
        const auto request = standin.http().lastRequest("GET", QStringLiteral("/desktop/brax-latest.json"));
        ASSERT_TRUE(request);
        // Asks caches on the way for a fresh manifest; the request also carries no sign-in header.
        EXPECT_EQ(request->headers.value("cache-control"), "no-cache");
        EXPECT_EQ(request->headers.value("accept"), "application/json");
        EXPECT_FALSE(request->headers.contains("authorization"));
    }
}

TEST_F(UpdaterTest, FailedAutomaticChecksBackOffAndAGoodOneResets)
{
    Updater &u = make();
    // With -1 the answer stays in place until clearScripts(), so all six checks below get the 503.
    standin.http().script("GET", QStringLiteral("/desktop/brax-latest.json"), HttpResponse::empty(503), -1);
    std::vector<qint64> waits;
    for (int i = 0; i < 6; ++i) {
        check(false);
        ASSERT_TRUE(u.retryDelay());
        waits.push_back(u.retryDelay()->count() / 1000);
    }
    // The waits are 20 s, then 1, 3, 10 and 30 minutes, and the last one repeats. retryIndex goes
    // on counting past the five steps: it is 6 here while the wait stays at 1800, so it cannot be
    // used as a plain index into the steps.
    EXPECT_EQ(waits, (std::vector<qint64>{20, 60, 180, 600, 1800, 1800}));
    EXPECT_EQ(u.retryIndex(), 6);
    // The Persian message says that the version check failed and ends with the HTTP status.
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("بررسی نسخه ناموفق: http 503")));
    standin.http().clearScripts();
    // One good check clears both the count and the planned delay.
    check(false);
    EXPECT_EQ(u.retryIndex(), 0);
    EXPECT_FALSE(u.retryDelay());
    EXPECT_EQ(u.status(), UpdateStatus::available);
}

TEST_F(UpdaterTest, AHiddenBannerComesBackWithTheNextCheckThatFindsTheVersion)
{
    Updater &u = make();
    check(false);
    u.dismiss();
    EXPECT_TRUE(u.dismissed());
    // An automatic check is enough to bring the banner back; dismissing is not remembered for the
    // version.
    check(false);
    EXPECT_FALSE(u.dismissed());
    EXPECT_EQ(u.status(), UpdateStatus::available);
}

TEST_F(UpdaterTest, StartChecksSoonAndThenPeriodically)
{
    Updater::Settings s = settings();
    // The first check is due after 10 ms and the next ones every 60 ms, so three requests come
    // quickly.
    s.checkInterval = Ms(60);
    Updater &u = make(s);
    u.start();
    EXPECT_TRUE(u.timersRunning());
    ASSERT_TRUE(spinUntil([&] { return standin.http().count("GET", QStringLiteral("/desktop/brax-latest.json")) >= 3; }));
    u.dispose();
    EXPECT_FALSE(u.timersRunning());
    const int checks = standin.http().count("GET", QStringLiteral("/desktop/brax-latest.json"));
    QTest::qWait(150);
    // In 150 ms two more periodic checks would have come due. One extra request is allowed, since
    // a check may already have been on its way when dispose() was called.
    EXPECT_LE(standin.http().count("GET", QStringLiteral("/desktop/brax-latest.json")), checks + 1);
}

TEST_F(UpdaterTest, TheWholeUpdateEndsOtherInstancesRunsTheSetupAndStartsTheProgramAgain)
{
    QProcess running;
    // Runs from the same path as the updater's executable, which makes it the other instance that
    // the install has to end.
    running.start(executable, {QStringLiteral("--linger")});
    ASSERT_TRUE(running.waitForStarted());
    // Waiting here makes --linger the first record, so the setup is entry 1 and the program
    // started again is entry 2.
    ASSERT_TRUE(spinUntil([&] { return records().contains(QStringLiteral("--linger")); }));

    Updater &u = make();
    check(true);
    ASSERT_EQ(u.status(), UpdateStatus::available);
    std::vector<double> progress;
    // Connected after the check, so the list holds only the values seen while downloading and
    // installing; they must never fall.
    QObject::connect(&u, &Updater::changed, [&] { progress.push_back(u.progress()); });
    bool stopped = false;
    // The callback is for an update that stops early. On success it is not called, and the exit
    // function is reached instead.
    u.updateNow(nullptr, [&] { stopped = true; });
    ASSERT_TRUE(spinUntil([&] { return !exitCodes.empty(); }));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(u.status(), UpdateStatus::installing);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(u.progress(), 1);

    // The other instance is gone; the script ran the setup, then the program.
    ASSERT_TRUE(spinUntil([&] { return running.state() == QProcess::NotRunning; }, 5000));
    // QProcess reports CrashExit when a process is killed; one that had ended by itself would give
    // NormalExit.
    EXPECT_EQ(running.exitStatus(), QProcess::CrashExit);
    // The script runs in a process of its own and sleeps for a second first, hence the longer
    // limit.
    ASSERT_TRUE(spinUntil([&] { return records().size() >= 3; }, 15000));
    const QString setup = QDir(workDir()).filePath(QStringLiteral("TavrinBrax-Setup-1.14.0.exe"));
    const QString installerLog = dir.filePath(QStringLiteral("programdata/installer.log"));
    // The setup writes its arguments on one line with tabs between them, so a path holding a space
    // would still be seen as one argument.
    EXPECT_EQ(records().value(1), QStringLiteral("/SILENT\t/SUPPRESSMSGBOXES\t/NORESTART\t/CLOSEAPPLICATIONS\t"
                                                 "/FORCECLOSEAPPLICATIONS\t/LOG=")
                                      + installerLog);
    EXPECT_EQ(records().value(2), QStringLiteral("--after-update"));
    EXPECT_TRUE(readAll(installerLog).startsWith("test_setup: installed\n"));
    EXPECT_EQ(readAll(setup), installer);
    EXPECT_EQ(readAll(QDir(workDir()).filePath(QStringLiteral("run-update.sh"))),
              updateScriptSh(setup, installerLog, executable));
    // Exactly the setup and the script remain, so no partial download is left. Sorting puts the
    // capital T before the small r.
    QStringList files = workFiles();
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("TavrinBrax-Setup-1.14.0.exe"), QStringLiteral("run-update.sh")}));

    const QStringList lines = logLines();
    // One line for each stage: version found, download complete and verified at attempt 1, setup
    // started.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] نسخهٔ تازه 1.14.0 پیدا شد")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" [1.13.0] ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] دانلود نسخهٔ 1.14.0 کامل و تأیید شد (تلاش 1)")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("] اجرای نصبکننده ") + setup));
}

TEST_F(UpdaterTest, DownloadFailuresLeaveNothingBehind)
{
    struct Case
    {
        const char *name;
        Fault fault;
        const char *err;
        int requests;
    };
    // A bad signature is found before anything is fetched, hence no request. The other faults show
    // only while fetching or after it, and each one, a 404 included, uses up all three attempts.
    // The error reported is that of the download, not a count of attempts.
    const Case cases[] = {
        {"bad signature", Fault::badSignature, "bad-signature", 0},
        {"wrong bytes", Fault::wrongBytes, "bad-hash", 3},
        {"not found", Fault::notFound, "http 404", 3},
        {"more bytes than announced", Fault::oversize, "download-failed", 3},
        {"a stall", Fault::stall, "download-failed", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Folder and log are removed so that the files and log lines counted below belong to this
        // row alone.
        QDir(workDir()).removeRecursively();
        QFile::remove(dir.filePath(QStringLiteral("programdata/update.log")));
        standin.setUpdateFault(c.fault);
        const int before = installerRequests();
        Updater::Settings s = settings();
        // Each stalled attempt lasts as long as the silence limit. At 3 s the three attempts would
        // take 9 s; at 300 ms they take about one.
        if (c.fault == Fault::stall)
            s.silence = Ms(300);
        Updater &u = make(s);
        check(true);
        ASSERT_EQ(u.status(), UpdateStatus::available);
        bool stopped = false;
        u.updateNow(nullptr, [&] { stopped = true; });
        ASSERT_TRUE(spinUntil([&] { return stopped; }));
        EXPECT_EQ(u.status(), UpdateStatus::error);
        EXPECT_EQ(u.lastError(), QString::fromLatin1(c.err));
        EXPECT_EQ(u.progress(), 0);
        EXPECT_EQ(installerRequests() - before, c.requests);
        EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(QLatin1Char(' ')).toStdString();
        // After a failure no installer path is kept, so a later install has no file to run.
        EXPECT_TRUE(u.installer().isEmpty());
        EXPECT_TRUE(exitCodes.empty());
        const QStringList lines = logLines();
        if (c.fault == Fault::badSignature) {
            EXPECT_TRUE(lines.last().endsWith(QStringLiteral("امضای نسخهٔ 1.14.0 معتبر نیست؛ دانلود نشد")));
        } else {
            // The line about the version found, then one for each of the three attempts.
            ASSERT_EQ(lines.size(), 4);
            EXPECT_TRUE(lines[3].contains(QStringLiteral("] دانلود ناموفق (تلاش 3 از 3): ")));
        }
    }
}

TEST_F(UpdaterTest, AnAttemptThatFailsIsTriedAgainAfterAWait)
{
    Updater::Settings s = settings();
    s.attemptWait = Ms(150);
    Updater &u = make(s);
    check(true);
    // Answers a single request; the second attempt gets the real installer.
    standin.http().script("GET", QStringLiteral("/desktop/installer/{version}"), HttpResponse::empty(503));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(download());
    // Attempt 2 may start only once the 150 ms have passed after the first failure.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(u.status(), UpdateStatus::ready);
    // The error of the failed attempt must not remain once a later one succeeds.
    EXPECT_EQ(u.lastError(), QString());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("دانلود ناموفق (تلاش 1 از 3): http 503")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("(تلاش 2)")));
}

TEST_F(UpdaterTest, WithoutALengthProgressStaysAtZeroUntilTheEnd)
{
    // The total can come from the answer's length or from the manifest's size, and this test takes
    // both away.
    standin.setUpdateFault(Fault::noLength);
    json m = standin.updateManifest();
    // The signature covers the tag, the version and the hash, so the manifest still verifies
    // without its size.
    m.erase("size");
    standin.http().script("GET", QStringLiteral("/desktop/brax-latest.json"), HttpResponse::json(200, m));
    Updater &u = make();
    check(true);
    EXPECT_EQ(u.manifest()->size, 0);
    std::vector<double> progress;
    QObject::connect(&u, &Updater::changed, [&] { progress.push_back(u.progress()); });
    EXPECT_TRUE(download());
    // Nothing between 0 and 1: 1 only once the file is complete.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [](double p) { return p == 0 || p == 1; }));
}

TEST_F(UpdaterTest, TheInstallChecksTheFileAgainRightBeforeItRuns)
{
    // An instance that an install would end. That it still runs after each row shows that the file
    // is checked before any process is touched.
    QProcess running;
    running.start(executable, {QStringLiteral("--linger")});
    ASSERT_TRUE(running.waitForStarted());
    struct Case
    {
        const char *name;
        std::function<void(const QString &setup)> spoil;
        Fault fault;
    };
    // Overwriting one byte keeps the length, so only the hash can reveal the first row. In the
    // last row the bytes match the hash and just the manifest's size is off: the download accepts
    // that, and the install refuses it.
    const Case cases[] = {
        {"a byte changed while it waited",
         [](const QString &setup) {
             QFile f(setup);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(100);
             f.write("X");
         },
         Fault::none},
        {"removed", [](const QString &setup) { QFile::remove(setup); }, Fault::none},
        {"a length other than the manifest's", [](const QString &) {}, Fault::wrongSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standin.setUpdateFault(c.fault);
        Updater &u = make();
        check(true);
        // The download has to succeed in every row, so that the failure below comes from the
        // install.
        ASSERT_TRUE(download());
        c.spoil(u.installer());
        bool stopped = false;
        u.install(nullptr, [&] { stopped = true; });
        ASSERT_TRUE(spinUntil([&] { return stopped; }));
        EXPECT_EQ(u.status(), UpdateStatus::error);
        EXPECT_EQ(u.lastError(), QStringLiteral("install-failed"));
        EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("اجرای نصبکننده ناموفق: فایل نصبکننده سالم نیست")));
        EXPECT_TRUE(exitCodes.empty());
        // Nothing was ended or started.
        EXPECT_EQ(running.state(), QProcess::Running);
        // The script is written only after the file has passed, so a refused install leaves none
        // behind.
        EXPECT_FALSE(QFileInfo::exists(QDir(workDir()).filePath(QStringLiteral("run-update.sh"))));
    }
    // No row ended the lingering program, so it is stopped here.
    running.kill();
    running.waitForFinished();
}

TEST_F(UpdaterTest, ACheckEndingDuringADownloadChangesNothing)
{
    Updater &u = make();
    // The first check's answer (of another version) comes late.
    standin.offerUpdate(QStringLiteral("1.15.0"), installer);
    HttpResponse late = HttpResponse::json(200, standin.updateManifest());
    late.delayMs = 300;
    standin.offerUpdate(QStringLiteral("1.14.0"), installer);
    standin.http().script("GET", QStringLiteral("/desktop/brax-latest.json"), late);
    // The late answer comes after 300 ms and the installer after 500 ms, so the first check ends
    // in the middle of the download.
    standin.http().setDelay("GET", QStringLiteral("/desktop/installer/{version}"), 500);
    bool firstDone = false;
    // Must be the first request, because the scripted late answer goes to whichever comes first;
    // the check after it gets 1.14.0 at once.
    u.check(false, nullptr, [&] { firstDone = true; });
    check(true);
    ASSERT_EQ(u.status(), UpdateStatus::available);
    std::optional<bool> ready;
    u.download(nullptr, [&](bool r) { ready = r; });
    // No event loop runs between the call and this line: download() sets the status before it
    // returns.
    ASSERT_EQ(u.status(), UpdateStatus::downloading);
    ASSERT_TRUE(spinUntil([&] { return firstDone; }));
    EXPECT_EQ(u.status(), UpdateStatus::downloading);
    // The late manifest of 1.15.0 is dropped. Taking it over would pair the running download with
    // another version and hash.
    EXPECT_EQ(u.manifest()->version, QStringLiteral("1.14.0"));
    ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }));
    EXPECT_TRUE(*ready);
    EXPECT_EQ(u.status(), UpdateStatus::ready);
    // A check while ready does nothing either.
    check(true);
    EXPECT_EQ(u.status(), UpdateStatus::ready);
    EXPECT_EQ(standin.http().count("GET", QStringLiteral("/desktop/brax-latest.json")), 2);
}

TEST_F(UpdaterTest, NothingHappensWithoutAnUpdateOrAWorkFolder)
{
    Updater &u = make();
    bool done = false;
    u.updateNow(nullptr, [&] { done = true; });
    // The callback comes before updateNow() returns, as no event loop has run yet.
    EXPECT_TRUE(done);
    EXPECT_EQ(u.status(), UpdateStatus::idle);
    EXPECT_EQ(installerRequests(), 0);

    // The only work folder is a link to somewhere else.
    Updater::Settings s = settings();
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString link = dir.filePath(QStringLiteral("linked-update"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    s.workDirs = {link};
    // This destroys u; check() and download() work on the new updater from here on.
    Updater &v = make(s);
    check(true);
    EXPECT_FALSE(download());
    // The link is refused as unavailable and there is no other folder to try, which gives an error
    // of its own and no request for the installer.
    EXPECT_EQ(v.lastError(), QStringLiteral("no-work-dir"));
    EXPECT_EQ(installerRequests(), 0);
    // Nothing may have been written through the link into its target.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(UpdaterTest, AWorkFolderSomebodyElseCouldMoveStopsTheDownload)
{
    // This system's platform, except that the shared work folder is found in
    // a chain of folders another user owns (a Windows finding).
    class ForeignChain : public UpdatePlatform
    {
    public:
        explicit ForeignChain(const QString &foreign) : m_foreign(foreign) {}
        PrivateFolder preparePrivateFolder(const QString &path) override
        {
            // Just the one path gets the finding; other folders are still prepared by the real
            // platform, so the per-user one would have been accepted.
            return path == m_foreign ? PrivateFolder::untrusted : m_real->preparePrivateFolder(path);
        }
        QString endOtherInstances(const QString &executable) override { return m_real->endOtherInstances(executable); }
        QString scriptName() const override { return m_real->scriptName(); }
        QByteArray script(const QString &setup, const QString &log, const QString &executable) const override
        {
            return m_real->script(setup, log, executable);
        }
        QString startScript(const QString &path) override { return m_real->startScript(path); }

    private:
        QString m_foreign;
        std::unique_ptr<UpdatePlatform> m_real = UpdatePlatform::create();
    };

    Updater::Settings s = settings();
    const QString own = dir.filePath(QStringLiteral("userdata/update"));
    // The second folder would do, yet an untrusted finding on the first ends the search.
    s.workDirs = {workDir(), own};
    s.platform = std::make_shared<ForeignChain>(workDir());
    Updater &u = make(s);
    check(true);
    EXPECT_FALSE(download());
    // Differs from no-work-dir, so the log and the caller can tell a folder refused for its owners
    // from one that could not be used.
    EXPECT_EQ(u.lastError(), QStringLiteral("private-folder"));
    EXPECT_EQ(installerRequests(), 0);
    // The installer log would still go beside the shared folder: the
    // per-user one is not tried instead.
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("private-folder")));
}

TEST_F(UpdaterTest, TheLogKeepsItsSecondHalfPastItsLimit)
{
    Updater &u = make();
    QDir().mkpath(dir.filePath(QStringLiteral("programdata")));
    QFile log(u.logPath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + QByteArray::number(i) + ' ' + QByteArray(90, '.') + '\n';
    // The text comes to 301,890 bytes: 3000 lines of 97 fixed bytes each, plus 10,890 digits for
    // the line numbers.
    ASSERT_GT(text.size(), 300000 - 20000);
    log.write(text);
    log.close();
    // Fixes the time that the log line takes, so that it can be compared exactly.
    TestClock clock(QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9, 123)));
    u.log(QStringLiteral("پیام"));
    const QStringList lines = QString::fromUtf8(readAll(u.logPath())).split(QLatin1Char('\n'));
    // 3001 pieces (the last empty): the first 1500 go.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("line 1500 ")));
    // The text ends with a line break, so the last piece is empty and the new message is the one
    // before it. The 123 ms are padded to six digits.
    EXPECT_EQ(lines.value(lines.size() - 2), QStringLiteral("2025-01-31T14:05:09.123000 [1.13.0] پیام"));
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(UpdaterTest, SettingsComeFromTheEnvironment)
{
    struct Case
    {
        // In these three fields null means that the variable is unset for the row.
        const char *programData;
        const char *key;
        const char *tag;
        bool keyKept;
    };
    // Kept in a local because the table holds only a pointer to its bytes.
    const QByteArray key = standin.updatePublicKey().toLatin1();
    const Case cases[] = {
        {"/srv/pd", key.constData(), "brax-test", true},
        {nullptr, "not-a-key", nullptr, false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.programData ? c.programData : "no ProgramData");
        c.programData ? qputenv("ProgramData", c.programData) : qunsetenv("ProgramData");
        c.key ? qputenv(Updater::publicKeyEnvVar, c.key) : qunsetenv(Updater::publicKeyEnvVar);
        c.tag ? qputenv(Updater::tagEnvVar, c.tag) : qunsetenv(Updater::tagEnvVar);
        const Updater::Settings s = Updater::Settings::fromEnvironment();
        if (c.programData) {
            EXPECT_EQ(s.programDataDir, QStringLiteral("/srv/pd/Tavrin Brax"));
            // The shared folder comes first and the per-user one second; without ProgramData only
            // the per-user one is left.
            EXPECT_EQ(s.workDirs.value(0), QStringLiteral("/srv/pd/Tavrin Brax/update"));
            EXPECT_EQ(s.workDirs.value(1), QDir(appDataDirectory()).filePath(QStringLiteral("update")));
        } else {
            // Never the shared temporary folder.
            EXPECT_EQ(s.programDataDir, appDataDirectory());
            EXPECT_EQ(s.workDirs, QStringList{QDir(appDataDirectory()).filePath(QStringLiteral("update"))});
        }
        // A key that cannot be read becomes empty and is not passed on in part, and with an empty
        // key no signature verifies.
        EXPECT_EQ(s.publicKey.size(), c.keyKept ? 32 : 0);
        EXPECT_EQ(s.tag, QString::fromLatin1(c.tag ? c.tag : Updater::defaultTag));
        EXPECT_TRUE(s.manifestUrl.endsWith(QStringLiteral("/desktop/brax-latest.json")));
    }
    // The variables belong to the whole test process, so they are removed before another test can
    // read them.
    qunsetenv("ProgramData");
    qunsetenv(Updater::publicKeyEnvVar);
    qunsetenv(Updater::tagEnvVar);
}

} // namespace
