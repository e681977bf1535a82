#pragma once

// The agents page over real parts: the gamenet file, the cloud stand-in with
// a signed-in session, the agent manager with its server on a free loopback
// port, test agents over TCP, and the page in a shown window. The account
// figures come as the program fetches them: the session's token, then the
// API client's accounting call to the stand-in.
#include "core/api_client.h"
#include "core/safe_call.h"
#include "features/agents/agents_page.h"
#include "features/common/app_dialog.h"
#include "ui/buttons/icon_button.h"
#include "screen_driver.h"
#include "support/kit_host.h"
#include "support/wait_until.h"
#include "tests/core/agent_fixture.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

class AgentsPageTest : public AgentTest
{
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        start();
        manager->accountSummary = [this](QObject *context,
                                          std::function<void(std::optional<BraxAccountSummary>)> done) {
            ContextCallback<std::optional<BraxAccountSummary>> callback(context, std::move(done));
            session->accessToken(nullptr, [this, callback](const QString &token) {
                if (token.isEmpty()) {
                    callback("test", std::nullopt);
                    return;
                }
                api->fetchAccounting(token, gamenetId, nullptr, [callback](ApiResult<BraxAccountSummary> r) {
                    callback("test", r.ok() ? std::optional<BraxAccountSummary>(r.value()) : std::nullopt);
                });
            });
        };
        host.window.setLayout(new QVBoxLayout);
        host.window.layout()->setContentsMargins(0, 0, 0, 0);
    }

    void TearDown() override
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        delete page.data();
        QApplication::processEvents();
        AgentTest::TearDown();
    }

    // Opens the page; the address lookup answers `addresses`.
    AgentsPage *open(const QStringList &addresses = {QStringLiteral("192.168.1.20")})
    {
        page = new AgentsPage(manager.get(), [addresses] { return addresses; });
        host.window.layout()->addWidget(page);
        host.show();
        QApplication::processEvents();
        return page;
    }

    // Runs the page's refresh as its timer does.
    void refresh()
    {
        QApplication::processEvents();
        page->refresh();
        QApplication::processEvents();
    }

    static QString toastText()
    {
        ToastView *t = Toast::current();
        return t ? t->message() : QString();
    }

    // The shown dialog's child of this object name, or null.
    template <typename T = QWidget>
    T *inDialog(const QString &name)
    {
        return find<T>(&host.window, name);
    }

    // Taps the item of the open menu with this text.
    void chooseInMenu(const QString &text)
    {
        QMenu *menu = page->openMenu();
        ASSERT_TRUE(menu) << "no menu open";
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                QApplication::processEvents();
                return;
            }
        }
        FAIL() << "no menu item " << text.toStdString();
    }

    // The enabled state of each item of the open menu, by text.
    QHash<QString, bool> menuItems()
    {
        QHash<QString, bool> out;
        if (QMenu *menu = page->openMenu())
            for (QAction *action : menu->actions())
                out.insert(action->text(), action->isEnabled());
        return out;
    }

    // A paired agent online over TCP, as the page sees it.
    TestAgent *onlineAgent(const QString &machine, const QString &name)
    {
        const PairResult id = pairMachine(machine, name);
        TestAgent *agent = online(id);
        refresh();
        return agent;
    }

    KitHost host{ThemeId::braxDark, QSize(1280, 800)};
    QPointer<AgentsPage> page;
};
