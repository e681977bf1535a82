#include "features/dashboard/device_dashboard.h"

#include "core/floor_controller.h"
#include "core/models.h"
#include "core/safe_call.h"
#include "features/sessions/device_session_panel.h"
#include "ui/buttons/tap_guard.h"
#include "ui/glass/backdrop_source.h"
#include "ui/glass/barrier_snapshot.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/palette_scope.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kInset = 20;
constexpr int kMaxWidth = 1120;
constexpr int kPad = 10;
// Room around the panel inside the scrolling area for its buttons' glow.
constexpr int kGlowRoom = 14;
constexpr int kBarrierAlpha = 158; // black at 62 %

// The modal frame of a device's dashboard over the whole window: a dimmed
// barrier (a tap on it closes the frame, as does Escape) and a glass panel
// holding the device's session panel, at most 1120 wide and the window's
// height less 40.
class DashboardFrame : public QWidget, public BackdropSource
{
public:
    DashboardFrame(QWidget *window, FloorController &floor, qint64 deviceId, std::function<void()> onClosed)
        : QWidget(window), m_onClosed(std::move(onClosed))
    {
        setObjectName(QStringLiteral("deviceDashboard"));
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        window->installEventFilter(this);
        // The hall going away (its gamenet closed) takes the frame with it.
        connect(&floor, &QObject::destroyed, this, [this] { close(); });

        m_panel = new GlassPanel(this);
        m_panel->setRadius(28);
        m_panel->setStrong(true);
        m_panel->setPadding(QMargins(kPad, kPad, kPad, kPad));
        m_scroll = newKitScrollArea(m_panel);
        m_session = new DeviceSessionPanel(floor, deviceId, true);
        m_session->installEventFilter(this);
        m_scroll->setWidget(m_session);
        m_session->setAutoFillBackground(false);
        m_session->setContentsMargins(kGlowRoom, kGlowRoom, kGlowRoom, kGlowRoom);
        m_panel->contentLayout()->addWidget(m_scroll, 1);
        setGeometry(window->rect());
        place();
    }
    ~DashboardFrame() override
    {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
    }

    void close()
    {
        if (m_closing)
            return;
        m_closing = true;
        hide();
        if (m_onClosed)
            callSafely("showDeviceDashboard", m_onClosed);
        deleteLater();
    }

    QImage backdropPicture() const override { return m_snapshot; }
    quint64 backdropVersion() const override { return m_version; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, kBarrierAlpha));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_barrier.press(event, !m_panel->geometry().contains(event->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_barrier.release(event, !m_panel->geometry().contains(event->position().toPoint())))
            close();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void showEvent(QShowEvent *) override
    {
        raise();
        place();
        if (m_snapshot.isNull())
            refreshSnapshot();
        setFocus(Qt::OtherFocusReason);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            place();
            QMetaObject::invokeMethod(this, [this] { refreshSnapshot(); }, Qt::QueuedConnection);
        } else if (watched == m_session && event->type() == QEvent::LayoutRequest) {
            QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget *window = parentWidget();
        if (!window)
            return;
        if (geometry() != window->rect())
            setGeometry(window->rect());
        const int w = std::max(0, std::min(kMaxWidth, window->width() - 2 * kInset));
        const int maxH = std::max(0, window->height() - 2 * kInset);
        const int inner = w - 2 * kPad;
        const int bodyH = m_session->hasHeightForWidth() ? m_session->heightForWidth(inner)
                                                          : m_session->sizeHint().height();
        const int h = std::min(maxH, bodyH + 2 * kPad);
        m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

    void refreshSnapshot()
    {
        QImage image = barrierSnapshot(this, kBarrierAlpha);
        if (image.isNull())
            return;
        m_snapshot = image;
        ++m_version;
        m_panel->update();
    }

    std::function<void()> m_onClosed;
    GlassPanel *m_panel;
    QScrollArea *m_scroll;
    DeviceSessionPanel *m_session;
    bool m_closing = false;
    TapGuard m_barrier;
    QImage m_snapshot;
    quint64 m_version = 0;
};

} // namespace

// Until the device pages come, the dashboard is its session panel in the
// dashboard's frame, so that sessions can run from the floor.
void showDeviceDashboard(QWidget *context, FloorController &floor, const Device &device, AgentManager *agents,
                         std::function<void()> onClosed)
{
    Q_UNUSED(agents);
    if (!context || !context->window())
        return;
    auto *frame = new DashboardFrame(context->window(), floor, device.id, std::move(onClosed));
    frame->show();
}
