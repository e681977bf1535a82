/*
 * Turns a tab into its Persian label, its icon name and its ASCII key, and lists the tabs a device
 * kind offers. The three lookups are separate switches over the same values, so a new tab needs a
 * case in each of them and a place in the list of offeredDashTabs. A value without a case yields a
 * null QString.
 */
#include "features/dashboard/dash_tab.h"

QString dashTabLabel(DashTab tab)
{
    switch (tab) {
    case DashTab::overview:
        return QStringLiteral("نمای کلی");
    case DashTab::session:
        return QStringLiteral("نشست و صورتحساب");
    case DashTab::games:
        return QStringLiteral("بازیها");
    case DashTab::health:
        return QStringLiteral("سلامت و شبکه");
    case DashTab::history:
        return QStringLiteral("تاریخچه و آمار");
    case DashTab::control:
        return QStringLiteral("کنترل و دسترسی");
    case DashTab::settings:
        return QStringLiteral("تنظیمات دستگاه");
    }
    return QString();
}

QString dashTabIcon(DashTab tab)
{
    switch (tab) {
    case DashTab::overview:
        return QStringLiteral("dashboard");
    case DashTab::session:
        return QStringLiteral("receipt_long");
    case DashTab::games:
        return QStringLiteral("sports_esports");
    case DashTab::health:
        return QStringLiteral("monitor_heart");
    case DashTab::history:
        return QStringLiteral("insights");
    case DashTab::control:
        return QStringLiteral("settings_remote");
    case DashTab::settings:
        return QStringLiteral("tune");
    }
    return QString();
}

// The chips and the side entries join this key to "tab-" for their object names, so a tab has the
// same name in both layouts.
QString dashTabName(DashTab tab)
{
    switch (tab) {
    case DashTab::overview:
        return QStringLiteral("overview");
    case DashTab::session:
        return QStringLiteral("session");
    case DashTab::games:
        return QStringLiteral("games");
    case DashTab::health:
        return QStringLiteral("health");
    case DashTab::history:
        return QStringLiteral("history");
    case DashTab::control:
        return QStringLiteral("control");
    case DashTab::settings:
        return QStringLiteral("settings");
    }
    return QString();
}

std::vector<DashTab> offeredDashTabs(DeviceKind kind)
{
    std::vector<DashTab> tabs;
    // The order here is the order on the chip bar, which inserts its chips as they come.
    for (DashTab tab : {DashTab::overview, DashTab::session, DashTab::games, DashTab::health, DashTab::history,
                        DashTab::control, DashTab::settings}) {
        // A console gets seven tabs, another kind six, with health directly after session.
        if (tab == DashTab::games && kind != DeviceKind::console)
            continue;
        tabs.push_back(tab);
    }
    return tabs;
}
