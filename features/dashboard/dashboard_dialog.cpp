/*
 * Covers the window with a child widget that paints the barrier and centres the dashboard's panel
 * on it. place sets the geometry at construction, on show, on a window resize and when the device
 * goes or returns; refreshSnapshot supplies the picture offered through BackdropSource. The hall's
 * destruction, the state's closer, a barrier tap and Escape all end in close.
 */
#include "features/dashboard/dashboard_dialog.h"

#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "ui/glass/barrier_snapshot.h"
#include "ui/glass/glass_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kInset = 20;
constexpr int kMaxWidth = 1120;
constexpr int kBarrierAlpha = 158; // black at 62 %

} // namespace

DashboardDialog::DashboardDialog(QWidget *window, FloorController &floor, qint64 deviceId, AgentManager *agents,
                                 std::function<void()> onClosed)
    : QWidget(window), m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("deviceDashboard"));
    // Mouse events the dialog leaves unhandled stop here instead of travelling up to the window,
    // which is its parent.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // No layout resizes this widget with the window, so eventFilter follows the window's Resize
    // events.
    window->installEventFilter(this);
    // When destroyed arrives the floor is already in its QObject destructor, so nothing on the way
    // through close may use it.
    connect(&floor, &QObject::destroyed, this, [this] { close(); });

    m_panel = new GlassPanel(this);
    m_panel->setRadius(28);
    m_panel->setStrong(true);
    m_panel->setPadding(QMargins());
    m_dashboard = new DeviceDashboard(floor, deviceId, agents, DashTab::overview, m_panel);
    m_dashboard->state().setCloser([this] { close(); });
    m_panel->contentLayout()->addWidget(m_dashboard, 1);
    connect(m_dashboard, &DeviceDashboard::goneChanged, this, [this] { place(); });
    setGeometry(window->rect());
    place();
}

DashboardDialog::~DashboardDialog()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void DashboardDialog::close()
{
    // Calls made while the deletion is pending end here, so m_onClosed runs at most once.
    if (m_closing)
        return;
    m_closing = true;
    hide();
    // Nothing of the dashboard runs again: its hall may be going.
    m_dashboard->setParent(nullptr);
    // Without a parent nothing else would delete the dashboard. m_dashboard is not cleared; place
    // checks m_closing before it uses the pointer.
    m_dashboard->deleteLater();
    if (m_onClosed)
        callSafely("showDeviceDashboard", m_onClosed);
    deleteLater();
}

void DashboardDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, kBarrierAlpha));
}

void DashboardDialog::mousePressEvent(QMouseEvent *event)
{
    m_barrier.press(event, !m_panel->geometry().contains(event->position().toPoint()));
}

void DashboardDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_barrier.release(event, !m_panel->geometry().contains(event->position().toPoint())))
        close();
}

void DashboardDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DashboardDialog::showEvent(QShowEvent *)
{
    raise();
    place();
    if (m_snapshot.isNull())
        refreshSnapshot();
    setFocus(Qt::OtherFocusReason);
}

bool DashboardDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
        // The filter sees the resize before the window handles it, so the picture is queued until
        // that is done. The queued call is dropped if the dialog is deleted first.
        QMetaObject::invokeMethod(this, [this] { refreshSnapshot(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardDialog::place()
{
    QWidget *window = parentWidget();
    if (!window || m_closing)
        return;
    if (geometry() != window->rect())
        setGeometry(window->rect());
    // A window of 1366 by 768 gives a width of 1120 at x 123 and at most 728 in height; with the
    // device gone the height is 160 at y 304. A window under 40 is held at 0 instead of going
    // negative.
    const int w = std::max(0, std::min(kMaxWidth, window->width() - 2 * kInset));
    const int maxH = std::max(0, window->height() - 2 * kInset);
    const int h = std::min(maxH, m_dashboard->preferredHeight(maxH));
    m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void DashboardDialog::refreshSnapshot()
{
    QImage image = barrierSnapshot(this, kBarrierAlpha);
    // A failed picture leaves the previous one and its version in place.
    if (image.isNull())
        return;
    m_snapshot = image;
    ++m_version;
    m_panel->update();
}
