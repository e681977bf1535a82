#pragma once

#include "features/dashboard/dash_tab.h"

#include <QWidget>

#include <functional>

class AgentManager;
class DashHeader;
class DashSideList;
class DashTabBody;
class DashTabChips;
class DeviceDashboardState;
class FloorController;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
struct Device;

// One device's dashboard: the header, the tabs (a side list when the width
// is at least 820, else a chip bar) and the current tab's body in a scrolling
// area that starts each new tab at its top. It rebuilds on every change of
// the floor and of the agent link (at most once per turn of the event loop);
// while the device is not in the snapshot it shows only a note saying so,
// and the full dashboard comes back with the device.
class DeviceDashboard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int wideFrom = 820;

    DeviceDashboard(FloorController &floor, qint64 deviceId, AgentManager *agents,
                    DashTab initialTab = DashTab::overview, QWidget *parent = nullptr);
    ~DeviceDashboard() override;

    DeviceDashboardState &state() const { return *m_state; }
    // Builds now (what a notification does on the next turn of the loop).
    void build();
    // Whether the last build found the device.
    bool isGone() const { return m_gone; }
    bool isWide() const { return m_wide; }
    DashHeader *header() const { return m_header; }
    DashTabBody *body() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // How many builds ran.
    int builds() const { return m_builds; }
    // The height the dashboard takes within at most maxHeight: all of it,
    // or the note's when the device is gone.
    int preferredHeight(int maxHeight) const;

signals:
    // The device left the snapshot or came back: the frame places the panel
    // again.
    void goneChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleBuild();
    void buildNow();
    DashTabBody *makeBody(DashTab tab);
    int bodyWidth() const;

    DeviceDashboardState *m_state;
    QStackedLayout *m_stack;
    QWidget *m_full;
    QWidget *m_goneNote;
    DashHeader *m_header;
    DashTabChips *m_chips;
    DashSideList *m_side;
    QWidget *m_sideDivider;
    QScrollArea *m_scroll;
    DashTabBody *m_body = nullptr;
    DashTab m_bodyTab = DashTab::overview;
    int m_bodyWidth = -1;
    bool m_pending = false;
    bool m_gone = false;
    bool m_wide = true;
    int m_builds = 0;
};

// Opens a device's dashboard as a modal dialog over the window of context, on
// the overview. onClosed, when given, runs once the dialog has closed; callers
// never wait for it. Failures are not reported to the caller.
void showDeviceDashboard(QWidget *context, FloorController &floor, const Device &device,
                         AgentManager *agents = nullptr, std::function<void()> onClosed = {});
