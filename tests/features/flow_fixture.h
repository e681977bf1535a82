#pragma once

// A run of the program's start-up flow: a real BraxApp over temporary
// preferences, the cloud stand-in on loopback with the start-up accounts, a
// temporary APPDATA for the gamenet databases, and the browser caught.

#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/gamenet_gate.h"
#include "core/memory_token_store.h"
#include "core/preferences.h"
#include "core/session.h"
#include "core/xdg_autostart.h"
#include "features/gate/app_flow.h"
#include "support/kit_host.h"
#include "tests/core/cloud_wait.h"
#include "tools/cloud_standin/cloud_standin.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Catches what the program hands to the browser.
class BrowserCatcher : public QObject
{
    Q_OBJECT

public:
    BrowserCatcher()
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~BrowserCatcher() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class FlowTest : public ::testing::Test
{
protected:
    static inline const QString siteBase = QStringLiteral("https://site.example");

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(standin.listen());
        standin.seedGateAccounts();
        qputenv("APPDATA", appData().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv(Endpoints::apiEnvVar, standin.baseUrl().toUtf8());
        qputenv(Endpoints::siteEnvVar, siteBase.toUtf8());
        prefs = Preferences::openFile(home.filePath(QStringLiteral("prefs.ini")));
    }

    void TearDown() override
    {
        host.reset();
        app.reset();
        qunsetenv(Endpoints::apiEnvVar);
        qunsetenv(Endpoints::siteEnvVar);
        qunsetenv("APPDATA");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString appData() const { return home.filePath(QStringLiteral("appdata")); }

    // A new run whose credential store holds the account's refresh token
    // (none: signed out).
    void makeApp(const QString &account = QString())
    {
        auto tokens = std::make_unique<MemoryTokenStore>(
            account.isEmpty() ? std::nullopt : std::optional<QString>(standin.issueRefreshToken(account)));
        tokenStore = tokens.get();
        BraxApp::Platform platform;
        platform.tokenStore = std::move(tokens);
        platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
        app = std::make_unique<BraxApp>(*prefs, std::move(platform));
    }

    // Starts the flow in a shown 1280 × 800 window.
    void startFlow(int splashMs = 20, ThemeId theme = ThemeId::braxDark)
    {
        host = std::make_unique<KitHost>(theme, QSize(1280, 800));
        flow = new AppFlow(*app, &host->window, splashMs);
        flow->setGeometry(host->window.rect());
        host->show();
    }

    // Waits until the flow shows the screen (and the splash's time is over).
    bool waitFor(AppFlow::Screen screen, int timeoutMs = 10000)
    {
        return spinUntil([&] { return flow->isReady() && flow->screen() == screen; }, timeoutMs);
    }

    template <typename T>
    T *screenAs()
    {
        return qobject_cast<T *>(flow->current());
    }

    static void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

    QTemporaryDir home;
    CloudStandin standin;
    std::unique_ptr<Preferences> prefs;
    MemoryTokenStore *tokenStore = nullptr;
    std::unique_ptr<BraxApp> app;
    std::unique_ptr<KitHost> host;
    AppFlow *flow = nullptr;
};
