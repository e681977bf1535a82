#pragma once

#include "features/dashboard/dash_tab_body.h"

#include <functional>

// A tab body around a tab widget that reads the hall itself: each rebuild of
// the dashboard calls the widget's own rebuild.
class DashHostedTab : public DashTabBody
{
    Q_OBJECT

public:
    DashHostedTab(DeviceDashboardState &state, QWidget *tab, std::function<void()> rebuildTab,
                  QWidget *parent = nullptr);

    void rebuild(const Device &device, int width) override;
    QWidget *tab() const { return m_tab; }

private:
    QWidget *m_tab;
    std::function<void()> m_rebuildTab;
};
