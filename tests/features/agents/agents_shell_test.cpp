// The agents page as the shell builds it in a signed-in run: the open
// gamenet's agent manager, the account read through the program's own
// fetcher, and a page that lets go when the gamenet's services stop.
#include "shell_fixture.h"

#include "core/agent_manager.h"
#include "features/agents/account_card.h"
#include "features/agents/agents_page.h"
#include "features/shell/brax_shell.h"
#include "features/shell/shell_pages.h"

namespace {

class AgentsShellTest : public ShellTest
{
protected:
    // A run whose agent link takes free ports.
    void boot()
    {
        BraxApp::Platform platform;
        platform.tokenStore = std::make_unique<MemoryTokenStore>(standin.issueRefreshToken(owner));
        platform.autostart = std::make_unique<XdgAutostart>(QStringLiteral("/opt/brax/tavrin_brax"));
        platform.agentPort = 0;
        platform.discoveryPort = 0;
        app = std::make_unique<BraxApp>(*prefs, std::move(platform));
        std::optional<bool> restored;
        QObject ctx;
        app->boot(&ctx, [&](bool ok) { restored = ok; });
        ASSERT_TRUE(spinUntil([&] { return restored.has_value(); }));
        ASSERT_NE(app->agents(), nullptr);
        host = std::make_unique<KitHost>(ThemeId::braxDark, QSize(1280, 800));
    }
};

} // namespace

TEST_F(AgentsShellTest, TheShellsAgentsEntryRunsTheOpenGamenetsAgentLink)
{
    standin.setAccounting(QStringLiteral("g1"), standin.demoAccounting(8));
    boot();
    auto *shell = new BraxShell(*app, &host->window);
    shell->resize(host->window.size());
    host->show();
    shell->setPage(Page::agents);
    auto *page = qobject_cast<AgentsPage *>(shell->currentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->account()->state() != AccountCard::State::fetching; }));
    EXPECT_EQ(page->account()->state(), AccountCard::State::shown);
    EXPECT_EQ(page->account()->summary()->settlements.size(), 8u);
    EXPECT_EQ(standin.http().lastRequest("GET", QStringLiteral("/brax/accounting"))->query.queryItemValue(
                  QStringLiteral("gamenetId")),
              QStringLiteral("g1"));

    // Signing out stops the services: the page lets go before the manager goes.
    QPointer<AgentsPage> kept(page);
    bool done = false;
    app->logout(nullptr, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    QTest::qWait(1200);
    if (kept)
        kept->refresh();
    delete shell;
}
