/*
 * Lays the hall's devices out as tiles on a free map and turns mouse input on them into taps or
 * drags. rebuild() matches the tiles to the controller's devices by id, then places, fades and
 * culls them. A device's position is stored as a share of the free span, while a drag keeps a
 * pixel position in the page state's dragOffsets that overrides it until drop() writes the new
 * share. The tiles handle no input: eventFilter() takes their mouse events and ends in open() or
 * drop().
 */
#include "features/hall/flat_map.h"

#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/pill.h"
#include "features/dashboard/device_dashboard.h"
#include "features/hall/device_tile.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kRadius = 24;
// New devices fill rows this far apart (a share of the vertical span), and
// rows keep at least this gap.
constexpr qreal kNewRowStep = 0.27;
constexpr qreal kRowGap = 4;

} // namespace

FlatMap::FlatMap(FloorController &floor, FloorPageState &state, AgentManager *agents, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_state(state), m_agents(agents)
{
    m_pill = new Pill(editHint, &LauncherPalette::accent, QStringLiteral("open_with"), false, this);
    m_pill->setObjectName(QStringLiteral("editHint"));
    m_pill->hide();
}

FlatMap::~FlatMap() = default;

// Width follows the map between 104 and 156, and the height grows by 0.15 of the width above 104.
// A map 1000 wide gives (185 - 6) / 1.185, about 151, and a height of about 111.
QSizeF FlatMap::tileSize(qreal width)
{
    const qreal w = std::clamp((0.185 * width - 6) / 1.185, 104.0, 156.0);
    return QSizeF(w, 104 + 0.15 * (w - 104));
}

// The band is reserved whether or not the pill shows, so switching editing on or off does not
// shift the tiles.
int FlatMap::topBand() const
{
    return hintTop + m_pill->sizeHint().height() + hintGap;
}

QSize FlatMap::minimumSizeHint() const
{
    const QSizeF tile = tileSize(minWidth);
    // Solves for the span in which a step of 0.27 equals a tile and its gap: for a tile 104 high,
    // 108 / 0.27 = 400, so the map needs 504 below the top band.
    const qreal span = (tile.height() + kRowGap) / kNewRowStep;
    return QSize(minWidth, topBand() + int(std::ceil(tile.height() + span)));
}

DeviceTile *FlatMap::tileOf(qint64 deviceId) const
{
    const auto it = m_tiles.find(deviceId);
    return it == m_tiles.end() ? nullptr : it->second.tile.data();
}

// The opacity the tile is heading for, which differs from its present one during a fade.
std::optional<qreal> FlatMap::targetOpacity(qint64 deviceId) const
{
    const auto it = m_tiles.find(deviceId);
    if (it == m_tiles.end())
        return std::nullopt;
    return it->second.target;
}

QWidget *FlatMap::editPill() const
{
    return m_pill;
}

// The pointer leads into the controller's own list, so use it at once and do not keep it across a
// reload.
const Device *FlatMap::deviceOf(qint64 deviceId) const
{
    for (const Device &d : m_floor.devices()) {
        if (d.id == deviceId)
            return &d;
    }
    return nullptr;
}

void FlatMap::setEditing(bool editing)
{
    // The page says so on every rebuild: only leaving editing drops a drag
    // (a press outside editing is a tap that a notification must not lose).
    const bool leaving = m_editing && !editing;
    m_editing = editing;
    if (leaving) {
        m_dragging = false;
        m_pressed = -1;
        m_state.dragOffsets.clear();
    }
    m_pill->setVisible(editing);
    const Qt::CursorShape cursor = editing ? Qt::SizeAllCursor : Qt::PointingHandCursor;
    for (auto &[id, t] : m_tiles) {
        if (t.tile)
            t.tile->setCursor(cursor);
    }
    update();
}

QPointF FlatMap::positionOf(const Device &device) const
{
    const auto it = m_state.dragOffsets.constFind(device.id);
    if (it != m_state.dragOffsets.constEnd())
        return *it;
    return QPointF(device.x * m_spans.width(), device.y * m_spans.height());
}

void FlatMap::place(const Device &device, Tile &tile)
{
    const QPointF p = positionOf(device);
    // Only the drawn place is clamped. The drag offset keeps running past the edge, so the tile
    // stays put until the pointer has come back as far as it went out.
    const QPointF at(std::clamp(p.x(), 0.0, m_spans.width()), topBand() + std::clamp(p.y(), 0.0, m_spans.height()));
    tile.tile->setGeometry(QRectF(at, m_tile).toRect());
}

void FlatMap::fadeTo(Tile &tile, qreal target)
{
    // rebuild() calls this for each tile each time; without the early return it would restart a
    // running fade again and again.
    if (qFuzzyCompare(tile.target, target))
        return;
    tile.target = target;
    tile.fade->stop();
    // Starts from the opacity shown now, so a fade turned round half way does not jump.
    tile.fade->setStartValue(tile.tile->opacity());
    tile.fade->setEndValue(target);
    tile.fade->start();
}

void FlatMap::rebuild()
{
    const qreal w = width();
    const qreal h = height();
    m_tile = tileSize(w);
    // At least 1, because drop() divides by the spans.
    m_spans = QSizeF(std::max(w - m_tile.width(), 1.0), std::max(h - topBand() - m_tile.height(), 1.0));

    std::vector<qint64> order;
    order.reserve(m_floor.devices().size());
    const Qt::CursorShape cursor = m_editing ? Qt::SizeAllCursor : Qt::PointingHandCursor;
    std::unordered_map<qint64, Tile> kept;
    for (const Device &device : m_floor.devices()) {
        order.push_back(device.id);
        Tile tile;
        if (auto it = m_tiles.find(device.id); it != m_tiles.end() && it->second.tile) {
            tile = it->second;
            // Tiles still wanted leave m_tiles here, so what remains after the loop belongs to
            // devices that are gone. A kept tile holds its identity, which lets a drag go on
            // through a rebuild.
            m_tiles.erase(it);
            tile.tile->setDevice(device);
        } else {
            tile.tile = new DeviceTile(&m_floor, device, this);
            // A picture of the window hands a hidden map its pending resize
            // with its updates off for the moment; a tile made then would
            // inherit that for good and never be painted.
            tile.tile->setAttribute(Qt::WA_UpdatesDisabled, false);
            tile.tile->installEventFilter(this);
            tile.tile->setCursor(cursor);
            // As a child of the tile, the animation is destroyed along with it.
            tile.fade = new QVariantAnimation(tile.tile);
            tile.fade->setDuration(fadeMs);
            DeviceTile *t = tile.tile;
            connect(tile.fade, &QVariantAnimation::valueChanged, t,
                    [t](const QVariant &v) { t->setOpacity(v.toReal()); });
            // A new tile starts at its final opacity, so the fadeTo() below does nothing for it;
            // only kept tiles fade.
            const qreal first = m_state.visible(m_floor, device) ? 1.0 : dimOpacity;
            tile.target = first;
            t->setOpacity(first);
            t->show();
        }
        fadeTo(tile, m_state.visible(m_floor, device) ? 1.0 : dimOpacity);
        place(device, tile);
        kept.emplace(device.id, tile);
    }
    // Tiles of devices that left the snapshot.
    for (auto &[id, t] : m_tiles) {
        if (t.tile) {
            t.tile->hide();
            t.tile->deleteLater();
        }
        // Also forget a drag of the vanished device, or its offset and pressed id would linger.
        m_state.dragOffsets.remove(id);
        if (m_pressed == id) {
            m_pressed = -1;
            m_dragging = false;
        }
    }
    m_tiles = std::move(kept);
    if (order != m_order) {
        // A later tile lies over an earlier one.
        for (const qint64 id : order)
            m_tiles[id].tile->raise();
        m_order = std::move(order);
    }
    cull();
    m_pill->adjustSize();
    m_pill->move(int((w - m_pill->width()) / 2), hintTop);
    m_pill->lower();
}

// Hides tiles that lie wholly under others, so they are not painted. The walk goes from the
// topmost tile down, gathering the covered area; several tiles together can cover one. It needs
// m_order and m_tiles to hold the same ids, as rebuild() leaves them.
void FlatMap::cull()
{
    QRegion covered;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        Tile &t = m_tiles[*it];
        const QRect r = t.tile->geometry();
        // The dragged tile always shows.
        const bool hidden = *it != m_pressed && (QRegion(r) - covered).isEmpty();
        // Compares with isHidden(), not isVisible(), which would be false for each tile while the
        // map itself is not shown.
        if (t.tile->isHidden() != hidden)
            t.tile->setVisible(!hidden);
        // A dimmed tile lets those below show through, so it covers nothing.
        if (t.target >= 1)
            covered += r;
    }
}

void FlatMap::resizeEvent(QResizeEvent *)
{
    updateMask();
    rebuild();
}

// The mask clips the tiles to the rounded corners as well, since children are cut by their
// parent's mask.
void FlatMap::updateMask()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void FlatMap::paintEvent(QPaintEvent *)
{
    if (!m_editing)
        return;
    const PalettePtr pal = PaletteScope::of(this);
    const GridPainter painter(PaletteColor::withOpacity(pal->accent, 0.12));
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The grid is kept as a picture in device pixels, 1200 by 900 for a map of 800 by 600 at a
    // ratio of 1.5, and drawn anew only when that size or the painter changes.
    if (m_grid.size() != pixels || !m_gridPainter || painter.shouldRepaint(*m_gridPainter)) {
        m_grid = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_grid.setDevicePixelRatio(dpr);
        m_grid.fill(Qt::transparent);
        QPainter g(&m_grid);
        painter.paint(g, QSizeF(size()));
        m_gridPainter = painter;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_grid);
}

bool FlatMap::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<DeviceTile *>(watched);
    if (!tile || tile->parent() != this)
        return QWidget::eventFilter(watched, event);
    const qint64 id = tile->device().id;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return true;
        m_pressed = id;
        // Global positions are used throughout, because the tile moves under the pointer and its
        // local coordinates move with it.
        m_pressAt = e->globalPosition();
        m_lastAt = m_pressAt;
        m_dragging = false;
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_pressed != id || !(e->buttons() & Qt::LeftButton))
            return true;
        if (!m_editing) {
            // Keeps the last point current, so that if editing starts during a press the first
            // step is not the whole way since the press.
            m_lastAt = e->globalPosition();
            return true;
        }
        if (!m_dragging) {
            // m_lastAt stays at the press point until the threshold is passed, so the first step
            // makes up for the distance held back.
            if ((e->globalPosition() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
                return true;
            m_dragging = true;
        }
        const QPointF delta = e->globalPosition() - m_lastAt;
        m_lastAt = e->globalPosition();
        callSafely("FlatMap", [&] {
            const Device *device = deviceOf(id);
            auto it = m_tiles.find(id);
            if (!device || it == m_tiles.end())
                return;
            m_state.dragOffsets[id] = positionOf(*device) + delta;
            place(*device, it->second);
            cull();
        });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || m_pressed != id)
            return true;
        const bool dragged = m_dragging;
        // m_dragging is set only while editing, so a tap outside editing needs its own test that
        // the pointer stayed near.
        const bool moved =
            (e->globalPosition() - m_pressAt).manhattanLength() >= QApplication::startDragDistance();
        // Cleared before drop() or open(), so a rebuild set off by either finds no press.
        m_pressed = -1;
        m_dragging = false;
        if (dragged)
            drop(id);
        else if (!m_editing && !moved && tile->rect().contains(e->position().toPoint()))
            open(id);
        return true;
    }
    // The second press of a double click comes as this event and sets no pressed id, so its
    // release opens nothing more.
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void FlatMap::drop(qint64 deviceId)
{
    callSafely("FlatMap", [&] {
        const Device *device = deviceOf(deviceId);
        if (!device)
            return;
        // Read the position before removing the offset, or it would be the old stored one.
        const QPointF p = positionOf(*device);
        m_state.dragOffsets.remove(deviceId);
        const double x = std::clamp(p.x() / m_spans.width(), 0.0, 1.0);
        const double y = std::clamp(p.y() / m_spans.height(), 0.0, 1.0);
        const std::optional<QString> error =
            m_floor.run([&] { m_floor.store().moveDevice2D(deviceId, x, y); });
        if (error) {
            // Nothing was reloaded: stand the tile where the file holds it.
            toast(this, error);
            rebuild();
        }
    });
}

void FlatMap::open(qint64 deviceId)
{
    callSafely("FlatMap", [&] {
        if (const Device *device = deviceOf(deviceId)) {
            // A copy, since the pointer leads into a list that may be replaced while the dashboard
            // is in use.
            const Device copy = *device;
            showDeviceDashboard(this, m_floor, copy, m_agents);
        }
    });
}
