/*
 * Holds the table of pages and builds the widget behind each one. Labels and icons are looked up
 * in the table, while createPage turns a Page and the services of its context into a new widget
 * without a parent. A page's enum value doubles as its row number, so the enum and the table rows
 * have to be changed together and kept in the same order.
 */
#include "features/shell/shell_pages.h"

#include "core/brax_app.h"
#include "features/agents/agents_page.h"
#include "features/commerce/buffet_page.h"
#include "features/commerce/register_page.h"
#include "features/common/empty_state.h"
#include "features/customers/customers_page.h"
#include "features/hall/devices_page.h"
#include "features/hall/floor_page.h"
#include "features/hall/tariffs_page.h"
#include "features/sessions/sessions_page.h"
#include "features/shell/dashboard_page.h"
#include "features/shell/settings_page.h"

#include <QWidget>

namespace {

// A page another part of the program brings: empty until then.
QWidget *pageSeam(Page page)
{
    // The index in the name tells several empty pages apart: customers, for instance, would be
    // "page-seam-3".
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("page-seam-%1").arg(pageIndex(page)));
    return w;
}

} // namespace

const std::vector<PageEntry> &shellPages()
{
    // Labels join the plural "ها" with a zero-width non-joiner.
    static const std::vector<PageEntry> table = {
        {Page::dashboard, QStringLiteral("داشبورد"), QStringLiteral("dashboard")},
        {Page::floor, QStringLiteral("نقشهٔ سالن"), QStringLiteral("grid_view")},
        {Page::buffet, QStringLiteral("بوفه"), QStringLiteral("local_cafe")},
        {Page::customers, QStringLiteral("مشتری\u200cها"), QStringLiteral("group")},
        {Page::register_, QStringLiteral("صندوق"), QStringLiteral("point_of_sale")},
        {Page::agents, QStringLiteral("ایجنت\u200cها"), QStringLiteral("lan")},
        {Page::sessions, QStringLiteral("نشست\u200cها"), QStringLiteral("receipt_long")},
        {Page::devices, QStringLiteral("دستگاه\u200cها"), QStringLiteral("desktop_windows")},
        {Page::tariffs, QStringLiteral("تعرفه\u200cها"), QStringLiteral("sell")},
        {Page::settings, QStringLiteral("تنظیمات"), QStringLiteral("settings")},
    };
    // Built on the first call and kept until the program ends, so references to its rows can be
    // held.
    return table;
}

int pageIndex(Page page)
{
    return static_cast<int>(page);
}

const PageEntry &pageEntry(Page page)
{
    // Reads the row by number without comparing its page field: Page::buffet is 2 and takes the
    // third row. A row out of order would give a page another page's label and icon.
    return shellPages()[static_cast<std::size_t>(pageIndex(page))];
}

QWidget *createPage(Page page, const PageContext &context)
{
    switch (page) {
    case Page::dashboard:
        return new DashboardPage(context.app, context.floor, context.navigate);
    case Page::agents:
        // Without an agents service the page is a notice under the agents icon. FloorPage below
        // gets the same pointer as it is, null included.
        if (!context.app.agents())
            return new EmptyState(pageEntry(Page::agents).icon, QStringLiteral("ایجنتها در این حالت فعال نیست"));
        return new AgentsPage(context.app.agents());
    case Page::settings:
        return new SettingsPage(context.app);
    case Page::buffet:
        return new BuffetPage(context.floor);
    case Page::customers:
        return new CustomersPage(context.floor);
    case Page::register_:
        return new RegisterPage(context.floor);
    case Page::floor:
        return new FloorPage(context.floor, context.app.agents(), context.tv, context.floorNavigate);
    case Page::devices:
        return new DevicesPage(context.floor);
    case Page::sessions:
        return new SessionsPage(context.floor);
    case Page::tariffs:
        return new TariffsPage(context.floor);
    }
    // The switch has no default label, which lets the compiler warn when a new Page value has no
    // case; such a value would end up here.
    return pageSeam(page);
}
