// The floor view's pointer and keys: a press selects, starts a move or a
// drawing, or pans; a release ends it (a click outside edit mode opens a
// device's dashboard or the register); the wheel zooms; in edit mode the keys
// undo, redo, turn, delete and nudge.
#include "features/iso/iso_floor_view.h"

#include "core/floor_controller.h"
#include "features/dashboard/device_dashboard.h"

#include <QLineF>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace {

// Even-odd containment.
bool contains(const QPolygonF &poly, const QPointF &q)
{
    // Each edge crossed by a ray going right from q flips the answer. In a square from (0,0) to
    // (2,2), the point (1,1) crosses only the edge at x = 2, so it is inside.
    bool inside = false;
    for (qsizetype i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const QPointF &a = poly[i];
        const QPointF &b = poly[j];
        // True only when the edge's ends lie on different sides of q's height. Level edges are
        // skipped, so the division below never meets zero, and a corner shared by two edges is not
        // counted twice.
        if ((a.y() > q.y()) != (b.y() > q.y())) {
            const double x = (b.x() - a.x()) * (q.y() - a.y()) / (b.y() - a.y()) + a.x();
            if (q.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace

void IsoFloorView::down(const QPointF &pos, Qt::MouseButtons buttons, bool panOnly)
{
    if (!m_s.scene)
        return;
    m_s.downPos = pos;
    m_s.lastPos = pos;
    m_s.dragged = false;
    m_s.pressedDeviceKey.reset();
    // Kept for up(), which is not told the buttons: only a primary press may place something.
    m_primaryPress = (buttons & Qt::LeftButton) && !panOnly;
    if (m_primaryPress) {
        const QPoint cell = cellAt(pos);
        if (m_s.edit) {
            switch (m_s.tool) {
            case Tool::place:
                // The item is put down in up(), and only if the pointer did not travel, so a drag
                // with this tool pans instead.
                m_s.panning = true;
                return;
            case Tool::select: {
                const IsoPlaced *e = hitTest(pos);
                if (!e) {
                    m_s.selectedKey.reset();
                    m_s.panning = true;
                    rebuild();
                    return;
                }
                m_s.selectedKey = e->key;
                m_s.movingKey = e->key;
                // A device needs both grid coordinates to be moved. If neither a device nor an
                // item gives an origin, the key is dropped and the press only selects.
                if (const std::optional<Device> device = selectedDevice(e->key); device && device->gx && device->gy)
                    m_s.moveOrigin = QPoint(int(*device->gx), int(*device->gy));
                else if (const std::optional<FloorItem> item = selectedItem(e->key))
                    m_s.moveOrigin = QPoint(int(item->gx), int(item->gy));
                else
                    m_s.movingKey.reset();
                // dragEnd is not set for a move; move() and up() take both ends together as a
                // drawing.
                m_s.dragStart = cell;
                rebuild();
                return;
            }
            case Tool::wall:
            case Tool::glass:
            case Tool::led:
            case Tool::room:
                // Both ends start on the pressed cell, so a release without movement still reaches
                // finishDrawing().
                m_s.dragStart = cell;
                m_s.dragEnd = cell;
                rebuild();
                return;
            }
        }
        // Every tool above returns, so this runs outside edit mode only. The target is just
        // remembered, because the press may still turn into a pan.
        if (const IsoPlaced *e = hitTest(pos)) {
            if (e->deviceId)
                m_s.pressedDeviceKey = e->key;
            else if (e->kind == ItemKind::cashier || e->kind == ItemKind::office)
                m_s.pressedItemKind = e->kind;
        }
    }
    m_s.panning = true;
}

void IsoFloorView::move(const QPointF &pos)
{
    if (!m_s.scene)
        return;
    // Stays set until the next press or a cancel, so coming back to the start does not turn a drag
    // into a click.
    if (m_s.downPos && QLineF(pos, *m_s.downPos).length() > dragThreshold)
        m_s.dragged = true;
    const QPointF last = m_s.lastPos.value_or(pos);
    m_s.lastPos = pos;
    const QPoint cell = cellAt(pos);
    if (m_s.movingKey && m_s.dragStart && m_s.moveOrigin && m_s.dragged) {
        // Keeps the grabbed spot under the pointer: origin (5,3), pressed in cell (6,4) and now
        // over (8,4), gives (7,3).
        const QPoint preview = *m_s.moveOrigin + (cell - *m_s.dragStart);
        if (preview != m_s.movePreview) {
            m_s.movePreview = preview;
            rebuildScene();
        }
        return;
    }
    if (m_s.dragStart && m_s.dragEnd) {
        if (cell != *m_s.dragEnd) {
            m_s.dragEnd = cell;
            rebuild();
        }
        return;
    }
    if (!m_s.panning) {
        setHover(cell);
        return;
    }
    m_s.pan += pos - last;
    rebuild();
}

void IsoFloorView::up(const QPointF &pos)
{
    if (!m_s.scene)
        return;
    // A release that ends no press (its gesture was given up) does nothing.
    if (!m_s.downPos) {
        endPointer();
        return;
    }
    const QPoint cell = cellAt(pos);
    // A move ends here, before the click handling, so it can't also place or open something.
    if (m_s.movingKey) {
        finishMove();
        endPointer();
        return;
    }
    std::optional<Device> open;
    std::optional<QString> page;
    if (!m_s.dragStart || !m_s.dragEnd) {
        if (m_s.edit && m_s.tool == Tool::place && !m_s.dragged && m_primaryPress) {
            placeAt(cell.x(), cell.y());
        } else if (!m_s.edit && !m_s.dragged) {
            if (m_s.pressedDeviceKey) {
                // A device gone since the press opens nothing.
                open = selectedDevice(m_s.pressedDeviceKey);
                m_s.pressedDeviceKey.reset();
            }
            if (m_s.pressedItemKind) {
                page = *m_s.pressedItemKind == ItemKind::cashier ? QStringLiteral("register")
                                                                 : QStringLiteral("management");
                m_s.pressedItemKind.reset();
            }
        }
    } else {
        finishDrawing();
    }
    // The device and the page are held in locals, so the gesture can be cleared before another
    // window or page takes over.
    endPointer();
    if (open)
        showDeviceDashboard(this, m_controller, *open, m_agents);
    if (page && m_onNavigate)
        m_onNavigate(*page);
}

// Clears the pointer's part of the gesture only. The move and drawing fields are left alone, and
// cancelGesture() resets those itself.
void IsoFloorView::endPointer()
{
    m_s.panning = false;
    m_s.downPos.reset();
    m_s.lastPos.reset();
    m_s.pressedDeviceKey.reset();
    m_s.pressedItemKind.reset();
    m_primaryPress = false;
    rebuild();
}

void IsoFloorView::cancelGesture()
{
    if (!m_s.downPos && !m_s.movingKey && !m_s.dragStart && !m_s.dragEnd)
        return;
    // Read before the resets below: a scene built with the preview has to be built again without
    // it.
    const bool moving = m_s.movingKey && m_s.movePreview;
    m_s.movingKey.reset();
    m_s.movePreview.reset();
    m_s.moveOrigin.reset();
    m_s.dragStart.reset();
    m_s.dragEnd.reset();
    m_s.dragged = false;
    if (moving && m_s.scene)
        rebuildScene();
    endPointer();
}

void IsoFloorView::hover(const QPointF &pos)
{
    if (m_s.scene)
        setHover(cellAt(pos));
}

void IsoFloorView::wheel(const QPointF &pos, double dy)
{
    // Opposite wheel steps cancel out: dy = 100 gives a factor of about 0.82 and dy = -100 about
    // 1.22.
    if (m_s.scene)
        zoomAt(pos, std::exp(-dy / 500));
}

// Returns true when the key was used. Undo, redo, Escape and R work without a selection; the keys
// after them need one.
bool IsoFloorView::key(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_s.edit)
        return false;
    const bool control = modifiers & Qt::ControlModifier;
    if (control && key == Qt::Key_Z) {
        undoNow();
        return true;
    }
    if (control && key == Qt::Key_Y) {
        redoNow();
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_s.tool = Tool::select;
        m_s.spec.reset();
        m_s.selectedKey.reset();
        m_s.dragStart.reset();
        m_s.dragEnd.reset();
        rebuild();
        return true;
    }
    if (key == Qt::Key_R && !control && !(modifiers & Qt::AltModifier)) {
        if (m_s.tool == Tool::place)
            turnPlacement();
        else
            rotateSelected();
        return true;
    }
    if (!m_s.selectedKey)
        return false;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        deleteSelected();
        return true;
    }
    // The step as seen on screen, turned by quarters below. With rot 1 it turns three times, so
    // Right goes (1,0), (0,1), (-1,0), (0,-1) and nudges by (0,-1).
    QPoint step;
    switch (key) {
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    default:
        return false;
    }
    // From the view's grid into hall cells.
    for (int i = 0; i < (4 - (m_s.rot & 3)) % 4; ++i)
        step = QPoint(-step.y(), step.x());
    nudge(step.x(), step.y());
    return true;
}

// Returns a pointer into the scene's own lists, so take what is needed from it before the scene is
// rebuilt.
const IsoPlaced *IsoFloorView::hitTest(const QPointF &point) const
{
    if (!m_s.scene)
        return nullptr;
    const QPointF q = (point - viewOrigin()) / m_s.zoom;
    const std::vector<IsoPlaced> &placed = m_s.scene->placed;
    // Searched from the back, so of two overlapping entries the later one wins.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        const IsoPlaced &e = *it;
        if (e.isCity)
            continue;
        const double h = std::max(e.height, 0.05);
        // The outline of the whole box, its top and two visible sides, so a click on a tall item's
        // side hits it too.
        const QPolygonF outline{isoProject(e.x0, e.y0, h), isoProject(e.x1, e.y0, h), isoProject(e.x1, e.y0, 0),
                                isoProject(e.x1, e.y1, 0), isoProject(e.x0, e.y1, 0), isoProject(e.x0, e.y1, h)};
        if (contains(outline, q))
            return &e;
    }
    // Ground entries are tried only when no placed item was hit.
    const std::vector<IsoPlaced> &ground = m_s.scene->ground;
    for (auto it = ground.rbegin(); it != ground.rend(); ++it) {
        const IsoPlaced &e = *it;
        const QPolygonF quad{isoProject(e.x0, e.y0, 0), isoProject(e.x1, e.y0, 0), isoProject(e.x1, e.y1, 0),
                             isoProject(e.x0, e.y1, 0)};
        if (contains(quad, q))
            return &e;
    }
    return nullptr;
}
