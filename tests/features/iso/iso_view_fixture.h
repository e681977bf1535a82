#pragma once

// The isometric floor view over a real gamenet file and floor controller,
// shown in a right-to-left window of 1280 x 800 and driven by pointer, wheel
// and key input delivered through the window as the platform delivers it.
#include "core/iso/iso_scene.h"
#include "features/iso/iso_canvas.h"
#include "features/iso/iso_edit_switch.h"
#include "features/iso/iso_floor_view.h"
#include "hall_page_fixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

// Designated initializers name only what a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

class IsoViewTest : public HallPageTest
{
protected:
    ~IsoViewTest() override { delete m_view; }

    // A device placed on the grid with its model (console kind for consoles).
    qint64 placed(const QString &name, DeviceModel model, qint64 gx, qint64 gy, int rot = 0,
                  std::optional<qint64> group = std::nullopt)
    {
        const DeviceKind kind = multiplayer(model) ? DeviceKind::console : DeviceKind::pc;
        const qint64 id = store->saveDevice(name, kind, group);
        store->placeDevice(id, gx, gy, model, rot);
        return id;
    }

    qint64 item(ItemKind kind, qint64 gx, qint64 gy, std::optional<int> w = std::nullopt,
                std::optional<int> d = std::nullopt, int rot = 0)
    {
        FloorItemOptions o;
        o.w = w;
        o.d = d;
        o.rot = rot;
        return store->addFloorItem(gx, gy, kind, o);
    }

    // Opens the view as the floor page would; the first layout of an empty
    // hall is left out unless asked for.
    IsoFloorView *open(bool seed = false)
    {
        if (!seed && !store->getMeta(QStringLiteral("floor3d.seeded")))
            store->setMeta(QStringLiteral("floor3d.seeded"), QStringLiteral("1"));
        delete m_view;
        m_view = new IsoFloorView(
            floor(), nullptr, [this](const Device &d) { return dimmed.contains(d.id); },
            [this](const QString &key) { navigated << key; }, &host.window);
        m_view->setGeometry(host.window.rect());
        m_view->show();
        EXPECT_TRUE(waitFor([&] { return ready(); }));
        settle();
        return m_view;
    }

    bool ready() const
    {
        return m_view->state().scene && m_view->canvas()->isVisible() && !m_view->state().needsFit &&
               m_view->canvas()->frames() > 0;
    }

    IsoFloorView &view() { return *m_view; }
    // Takes the view away, as the floor page does when the gamenet closes.
    void closeView()
    {
        delete m_view;
        m_view = nullptr;
    }
    IsoCanvas *canvas() { return m_view->canvas(); }
    const IsoFloorViewState &state() { return m_view->state(); }

    // Lets deferred work (panels, fits) run.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The canvas point over the middle of a hall cell.
    QPoint at(double x, double y) { return m_view->pointOfCell(QPointF(x + 0.5, y + 0.5)).toPoint(); }

    // A canvas point where a press finds the entry (on its floor, else up its
    // side), or (-1, -1).
    QPoint pointOn(const QString &key)
    {
        const IsoPlaced *e = entry(key);
        if (!e)
            return QPoint(-1, -1);
        for (const double z : {0.0, e->height / 2}) {
            for (double x = e->x0 + 0.5; x < e->x1; x += 0.5) {
                for (double y = e->y0 + 0.5; y < e->y1; y += 0.5) {
                    const QPoint p =
                        (m_view->viewOrigin() + isoProject(x, y, z) * m_view->state().zoom).toPoint();
                    const IsoPlaced *hit = m_view->hitTest(p);
                    if (hit && hit->key == key && !canvas()->childAt(p))
                        return p;
                }
            }
        }
        return QPoint(-1, -1);
    }

    // ---- input through the window ----

    void send(QPoint canvasPoint, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWindow *window = host.window.windowHandle();
        const QPointF p = QPointF(canvas()->mapTo(&host.window, canvasPoint));
        m_time += type == QEvent::MouseButtonRelease ? 500 : 20;
        qt_handleMouseEvent(window, p, window->mapToGlobal(p), held, button, type, {}, m_time);
        QApplication::processEvents();
    }

    using HallPageTest::press;
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        m_buttons |= button;
        send(p, QEvent::MouseButtonPress, button, m_buttons);
    }
    void moveTo(QPoint p) { send(p, QEvent::MouseMove, Qt::NoButton, m_buttons); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        m_buttons &= ~Qt::MouseButtons(button);
        send(p, QEvent::MouseButtonRelease, button, m_buttons);
        settle();
    }
    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        press(p, button);
        release(p, button);
    }
    // A press, moves in steps and a release.
    void drag(QPoint from, QPoint to, int steps = 8)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
        release(to);
    }
    void wheelAt(QPoint p, int angle)
    {
        QWheelEvent e(QPointF(p), QPointF(canvas()->mapToGlobal(p)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
        QApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(canvas(), Qt::Key(k), mods);
        settle();
    }

    // ---- reading the hall ----

    std::optional<FloorItem> itemOf(qint64 id)
    {
        for (const FloorItem &it : store->floorItems()) {
            if (it.id == id)
                return it;
        }
        return std::nullopt;
    }
    Device deviceOf(qint64 id) { return *store->device(id); }
    // The scene entry of a key, or null.
    const IsoPlaced *entry(const QString &key) { return state().scene ? state().scene->byKey(key) : nullptr; }

    QSet<qint64> dimmed;
    QStringList navigated;

private:
    IsoFloorView *m_view = nullptr;
    Qt::MouseButtons m_buttons;
    ulong m_time = 100000;
};
