#pragma once

// A signed-in run of the program over the cloud stand-in on loopback, a
// temporary APPDATA holding the gamenet's real database file, the program's
// clock held, and the window with a palette scope in which the shell's screens
// are driven.

#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/floor_controller.h"
#include "core/gamenet_gate.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/store.h"
#include "core/xdg_autostart.h"
#include "support/kit_host.h"
#include "support/test_clock.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class ShellTest : public ::testing::Test
{
protected:
    // 2026-03-10 10:00 in Tehran.
    static constexpr qint64 kStart = 1773124200000;
    static inline const QString owner = QStringLiteral("owner");

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(standin.listen());
        CloudStandin::Account account;
        account.id = owner;
        account.email = QStringLiteral("owner@example.ir");
        account.password = QStringLiteral("secret");
        account.displayName = QStringLiteral("صاحب سالن");
        standin.addAccount(account);
        standin.addGamenet(owner, {{"id", "g1"}, {"name", "گیم‌نت آرنا"}, {"status", "APPROVED"}});
        qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv(Endpoints::apiEnvVar, standin.baseUrl().toUtf8());
        prefs = Preferences::openFile(home.filePath(QStringLiteral("prefs.ini")));
    }

    void TearDown() override
    {
        host.reset();
        app.reset();
        qunsetenv(Endpoints::apiEnvVar);
        qunsetenv("APPDATA");
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Boots a run whose credential store holds a valid refresh token, so the
    // only gamenet opens.
    void bootOpen()
    {
        BraxApp::Platform platform;
        platform.tokenStore = std::make_unique<MemoryTokenStore>(standin.issueRefreshToken(owner));
        platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
        app = std::make_unique<BraxApp>(*prefs, std::move(platform));
        std::optional<bool> restored;
        QObject ctx;
        app->boot(&ctx, [&](bool ok) { restored = ok; });
        ASSERT_TRUE(spinUntil([&] { return restored.has_value(); }));
        ASSERT_TRUE(*restored);
        ASSERT_NE(app->floor(), nullptr);
        host = std::make_unique<KitHost>(ThemeId::braxDark, QSize(1280, 800));
    }

    FloorController &floor() { return *app->floor(); }
    BraxStore &store() { return *app->store(); }

    // The text of the toast on screen, or empty.
    static QString toastText()
    {
        ToastView *t = Toast::current();
        return t ? t->message() : QString();
    }

    QTemporaryDir home;
    TestClock clock{kStart};
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<BraxApp> app;
    std::unique_ptr<KitHost> host;
};
