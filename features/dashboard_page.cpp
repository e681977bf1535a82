/*
 * Names the page and stores what it is given: the app as a plain reference that must outlive it,
 * the floor through a QPointer.
 */
#include "features/dashboard_page.h"

#include "core/floor_controller.h"

DashboardPage::DashboardPage(BraxApp &app, FloorController &floor, std::function<void(int)> onNavigate,
                             QWidget *parent)
    : QWidget(parent), m_app(app), m_floor(&floor), m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("dashboard-page"));
}
