#pragma once

// A gamenet file, the cloud stand-in on loopback with the demo account, and
// a session of that account signed in against it, all on the held clock.
#include "core/api_client.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "tests/core/cloud_wait.h"
#include "tests/core/hall_fixture.h"
#include "tools/cloud_standin/cloud_standin.h"

class CloudTest : public HallTest
{
protected:
    const QString gamenetId = QString::fromLatin1(CloudStandin::demoGamenetId);

    void SetUp() override
    {
        HallTest::SetUp();
        ASSERT_TRUE(standin.listen());
        standin.seedDemo();
        standin.setClock([] { return Clock::nowMs() / 1000; });
        prefs = Preferences::openFile(dir.filePath(QStringLiteral("prefs.ini")));
        api = std::make_unique<ApiClient>(standin.baseUrl(), nullptr);
        session = std::make_unique<Session>(*prefs, *api, tokens);
        signIn();
    }

    // Signs the demo account in with an access token good for a day.
    void signIn()
    {
        const TokenPair pair{standin.issueAccessToken(QStringLiteral("demo"), Clock::nowMs() / 1000 + 86400),
                             standin.issueRefreshToken(QStringLiteral("demo"))};
        bool done = false;
        session->setTokens(pair, false, nullptr, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    void signOut()
    {
        bool done = false;
        session->clear(nullptr, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }

    int requests(const char *method, const char *path) const
    {
        return standin.http().count(method, QString::fromLatin1(path));
    }

    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ApiClient> api;
    MemoryTokenStore tokens;
    std::unique_ptr<Session> session;
};
