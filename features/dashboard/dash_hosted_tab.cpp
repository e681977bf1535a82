/*
 * Fills the tab body with a given widget, without margins; rebuild ignores device and width and
 * runs the stored callback, if there is one.
 */
#include "features/dashboard/dash_hosted_tab.h"

#include <QVBoxLayout>

DashHostedTab::DashHostedTab(DeviceDashboardState &state, QWidget *tab, std::function<void()> rebuildTab,
                             QWidget *parent)
    : DashTabBody(state, parent), m_tab(tab), m_rebuildTab(std::move(rebuildTab))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_tab);
}

void DashHostedTab::rebuild(const Device &, int)
{
    if (m_rebuildTab)
        m_rebuildTab();
}
