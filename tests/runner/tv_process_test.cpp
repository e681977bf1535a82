// The real `tavrin_brax --tv` on the offscreen platform over a temporary data
// folder, with the cloud stand-in as the API and a main-mode store writing the
// same gamenet file meanwhile.
#include "core/store.h"
#include "core/tv_notice.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString program = QStringLiteral(BRAX_BINARY_DIR "/runner/tavrin_brax");

class TvProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(standin.listen());
        standin.setFeed(CloudStandin::demoFeedContent(), CloudStandin::demoFeedStories(),
                        CloudStandin::demoFeedBanners());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("appdata")));
        env.insert(QStringLiteral("BRAX_API_BASE_URL"), standin.baseUrl());
        env.insert(QStringLiteral("BRAX_FORECAST_BASE_URL"), standin.baseUrl());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_oldAppData = qgetenv("APPDATA");
        qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
    }

    void TearDown() override
    {
        for (auto &p : apps) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(pid_t(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
        }
        qputenv("APPDATA", m_oldAppData);
    }

    QString runtime() const { return home.filePath(QStringLiteral("run")); }

    QProcess *startTv(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, QStringList{QStringLiteral("--tv")} + arguments);
        EXPECT_TRUE(process->waitForStarted());
        apps.push_back(std::move(process));
        return apps.back().get();
    }

    int contentRequests() const { return standin.http().count("GET", QStringLiteral("/content")); }

    QTemporaryDir home;
    CloudStandin standin;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> apps;

private:
    QByteArray m_oldAppData;
};

// The rows the TV could have touched, as text.
QString dataOf(BraxStore &store)
{
    QString out;
    for (const char *sql : {"SELECT k || '=' || v FROM meta ORDER BY k", "SELECT name FROM devices ORDER BY id",
                            "SELECT CAST(COUNT(*) AS TEXT) FROM sessions"}) {
        for (const SqlRow &row : store.db().query(sql))
            out += row.optText(0).value_or(QString()) + u'\n';
    }
    return out;
}

} // namespace

// Two TVs on one gamenet while the main store writes: both run the board
// (the feed is asked for by each), neither writes, both end by their PID.
TEST_F(TvProcessTest, TwoBoardsReadWhileTheMainStoreWrites)
{
    auto main = BraxStore::open(QStringLiteral("hall-1"));
    main->saveDevice(QStringLiteral("PC 1"), DeviceKind::pc, std::nullopt);

    QProcess *first = startTv({QStringLiteral("--gamenet=hall-1"),
                               QStringLiteral("--name=%D8%B3%D8%A7%D9%84%D9%86%20%DB%B1"),
                               QStringLiteral("--logo=file%3A%2F%2F%2Fetc%2Fpasswd")});
    QProcess *second = startTv({QStringLiteral("--gamenet=hall-1")});
    ASSERT_TRUE(spinUntil([&] { return contentRequests() >= 2; }, 30000)) << contentRequests();

    // The main application goes on writing; the TVs keep running.
    std::vector<TvNotice> notices(1);
    notices[0].id = QStringLiteral("n1");
    notices[0].text = QStringLiteral("notice");
    for (int i = 0; i < 5; ++i) {
        main->saveDevice(QStringLiteral("PC %1").arg(i + 2), DeviceKind::pc, std::nullopt);
        main->saveTvNotices(notices);
        QTest::qWait(500);
    }
    const QString before = dataOf(*main);
    QTest::qWait(2500); // more than one reload of both TVs
    EXPECT_EQ(dataOf(*main), before);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
    // The logo was no web address: never fetched.
    for (const auto &[key, request] : standin.http().log())
        EXPECT_FALSE(request.path.contains(QStringLiteral("passwd")));

    for (QProcess *p : {first, second}) {
        ASSERT_EQ(::kill(pid_t(p->processId()), SIGTERM), 0);
        EXPECT_TRUE(p->waitForFinished(10000));
    }
}

// Without a database the TV shows its error screen and asks for no feed.
TEST_F(TvProcessTest, MissingDatabaseKeepsTheErrorScreen)
{
    QProcess *tv = startTv({QStringLiteral("--gamenet=none")});
    QTest::qWait(2500);
    EXPECT_EQ(tv->state(), QProcess::Running);
    EXPECT_EQ(contentRequests(), 0);
    EXPECT_FALSE(QFile::exists(BraxStore::pathFor(QStringLiteral("none"))));
}
