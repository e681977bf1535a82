#pragma once

#include "ui/buttons/tap_guard.h"
#include "ui/glass/backdrop_source.h"

#include <QImage>
#include <QWidget>

#include <functional>

class AgentManager;
class DeviceDashboard;
class FloorController;
class GlassPanel;

// The modal frame of a device's dashboard over the whole window: a barrier of
// black at 62 % (a tap on it closes the frame, as do Escape and the header's
// close button) and a glass panel holding the dashboard, at most 1120 wide
// and the window's height less 40, inset 20 on every side. The hall going
// away (its gamenet closed) takes the frame with it.
class DashboardDialog : public QWidget, public BackdropSource
{
    Q_OBJECT

public:
    DashboardDialog(QWidget *window, FloorController &floor, qint64 deviceId, AgentManager *agents,
                    std::function<void()> onClosed);
    ~DashboardDialog() override;

    DeviceDashboard *dashboard() const { return m_dashboard; }
    GlassPanel *panel() const { return m_panel; }
    // Hides the frame, runs onClosed once and deletes the frame later.
    void close();
    bool isClosing() const { return m_closing; }

    QImage backdropPicture() const override { return m_snapshot; }
    quint64 backdropVersion() const override { return m_version; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void refreshSnapshot();

    std::function<void()> m_onClosed;
    GlassPanel *m_panel;
    DeviceDashboard *m_dashboard;
    bool m_closing = false;
    TapGuard m_barrier;
    QImage m_snapshot;
    quint64 m_version = 0;
};
