// The floor view's controls (fit, zoom, turning, wall modes and the three
// stored switches) and what it hands the painter of the hall's life: the
// guest director, the seated players and the look of every device.
#include "features/iso/iso_floor_view.h"

#include "core/floor_controller.h"
#include "core/iso/npc_settings.h"
#include "core/pricing.h"
#include "core/store.h"
#include "features/common/text_format.h"
#include "ui/kit/palette_scope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The projected middle of the grid on the floor plane. fit and zoomAt both measure pan from this
// point, so the two must keep using the same one.
QPointF gridCentre(const IsoScene &scene)
{
    return isoProject(scene.gridW / 2.0, scene.gridH / 2.0, 0);
}

} // namespace

// ---- fit and zoom ----

void IsoFloorView::fit()
{
    if (!m_s.scene || m_s.viewSize.isEmpty())
        return;
    const IsoScene &scene = *m_s.scene;
    // The bounds start inverted, so the first point added sets all four of them.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    bool any = false;
    const auto add = [&](double x, double y, double z) {
        const QPointF p = isoProject(x, y, z);
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
        any = true;
    };
    for (const IsoPlaced *e : scene.all()) {
        if (e->isCity)
            continue;
        // The corner at x0, y0 is measured above the piece's height and the other three on the
        // floor, which is enough to cover the projected box without adding all eight corners.
        add(e->x0, e->y0, e->height + 0.6);
        add(e->x1, e->y0, 0);
        add(e->x1, e->y1, 0);
        add(e->x0, e->y1, 0);
    }
    // Editing brings the whole hall into the bounds, empty floor included. With nothing placed but
    // city pieces this is also what keeps the bounds finite for the division below.
    if (!any || m_s.edit) {
        const IsoRect r = scene.hallRect();
        add(r.x, r.y, 0);
        add(r.x + r.w, r.y, 0);
        add(r.x + r.w, r.y + r.d, 0);
        add(r.x, r.y + r.d, 0);
    }
    const double top = m_s.edit ? editTop : 0;
    const double bottom = m_s.edit ? editBottom : 0;
    const double side = m_s.edit ? editSide : 0;
    // The lower limits keep the space for the floor positive when the view is smaller than the
    // edit margins.
    const double width = std::max(200.0, m_s.viewSize.width() - 2 * side);
    const double height = std::max(160.0, m_s.viewSize.height() - top - bottom);
    // The tighter direction decides the zoom. Bounds of 860 by 440 in a free space of 1000 by 600
    // give 1000 / 1000 and 600 / 600, so zoom 1. The limits here are separate from the minZoom and
    // maxZoom of zoomAt.
    m_s.zoom = std::clamp(std::min(width / (maxX - minX + 140), height / (maxY - minY + 160)), 0.3, 2.0);
    const QPointF centre((minX + maxX) / 2, (minY + maxY) / 2);
    // Brings the middle of the bounds to the middle of the free space. Unequal margins shift it by
    // half their difference: 100 above and 40 below move the floor down by 30.
    m_s.pan = (gridCentre(scene) - centre) * m_s.zoom + QPointF(0, (top - bottom) / 2);
    rebuild();
}

// Zooms while the floor point under the given view point stays where it is on screen.
void IsoFloorView::zoomAt(const QPointF &point, double factor)
{
    // std::clamp passes a NaN through, and it would then stay in zoom and pan for good.
    if (!m_s.scene || std::isnan(factor))
        return;
    const double z = std::clamp(m_s.zoom * factor, minZoom, maxZoom);
    // The floor point under the cursor has to be worked out with the old zoom, before the next
    // line replaces it.
    const QPointF g = (point - viewOrigin()) / m_s.zoom;
    m_s.zoom = z;
    // Solves for the pan that puts g back under the same view point at the new zoom.
    m_s.pan = (point - g * z) - QPointF(m_s.viewSize.width() / 2, m_s.viewSize.height() / 2) +
              gridCentre(*m_s.scene) * z;
    rebuild();
}

void IsoFloorView::zoomBy(double factor)
{
    zoomAt(QPointF(m_s.viewSize.width() / 2, m_s.viewSize.height() / 2), factor);
}

void IsoFloorView::rotateView(int step)
{
    // The second modulo keeps the result in 0 to 3 for negative steps: from 0, a step of -1 gives
    // -1, then 3.
    m_s.rot = ((m_s.rot + step) % 4 + 4) % 4;
    // fit measures the scene's pieces, so the turned scene has to exist first.
    rebuildScene();
    fit();
}

void IsoFloorView::cycleWallMode()
{
    switch (m_s.wallMode) {
    case WallMode::autoHeight:
        m_s.wallMode = WallMode::tall;
        break;
    case WallMode::tall:
        m_s.wallMode = WallMode::low;
        break;
    case WallMode::low:
        m_s.wallMode = WallMode::autoHeight;
        break;
    }
    rebuildScene();
}

// ---- stored switches ----

namespace {

// Stores a switch; false (and the old value kept) when the store fails.
bool storeSwitch(BraxStore &store, const QString &key, bool on)
{
    try {
        store.setMeta(key, on ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    } catch (const std::exception &e) {
        qWarning("IsoFloorView: %s could not be stored: %s", qUtf8Printable(key), e.what());
        return false;
    }
}

} // namespace

void IsoFloorView::toggleAnimation()
{
    // The new value is stored before the member changes, so a failed write leaves the view and the
    // store agreeing on the old one. The other two stored switches keep the same order.
    if (!storeSwitch(m_controller.store(), QStringLiteral("iso.anim"), !m_s.animate)) {
        showError(QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));
        return;
    }
    m_s.animate = !m_s.animate;
    rebuild();
}

void IsoFloorView::togglePixel()
{
    if (!storeSwitch(m_controller.store(), QStringLiteral("iso.pixel.v2"), !m_s.pixel)) {
        showError(QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));
        return;
    }
    m_s.pixel = !m_s.pixel;
    rebuild();
}

void IsoFloorView::toggleNpcs()
{
    if (!storeSwitch(m_controller.store(), QStringLiteral("npc.on"), !m_s.guests)) {
        showError(QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"));
        return;
    }
    m_s.guests = !m_s.guests;
    // Drops the guests in either direction, so the next call of director() sets them up afresh.
    m_director.reset();
    rebuild();
}

// Unlike the three switches above, this one changes the view's state alone and writes nothing to
// the store.
void IsoFloorView::toggleLabels()
{
    m_s.showLabels = !m_s.showLabels;
    rebuild();
}

// ---- the hall's life for the painter ----

const NpcDirector *IsoFloorView::director()
{
    // Built on first use and kept. The pointer handed out refers to the member, so it must not be
    // held across a reset such as the one in toggleNpcs.
    if (!m_director) {
        try {
            BraxStore &store = m_controller.store();
            QStringList lines;
            // Unreadable lines do not stop the guests: the list stays empty and the director is
            // built anyway.
            try {
                lines = NpcSettings::load(store).lines;
            } catch (const std::exception &e) {
                qWarning("IsoFloorView: the guests' lines could not be read: %s", e.what());
            }
            m_director.emplace(NpcWorld::build(m_s.items, m_controller.devices(), hallArea()), lines);
        } catch (const std::exception &e) {
            qWarning("IsoFloorView: the guests could not be set up: %s", e.what());
            // The member is still empty after a failure, so the next call tries again.
            return nullptr;
        }
    }
    return &*m_director;
}

// Seats people at every device with an active session. The result is kept until m_floorChanges
// moves on.
const QHash<qint64, std::vector<Person>> &IsoFloorView::people()
{
    if (m_peopleAt == m_floorChanges)
        return m_people;
    m_peopleAt = m_floorChanges;
    m_people.clear();
    // Indexed once by id, so that each session finds its device without a search through the list.
    QHash<qint64, const Device *> devices;
    for (const Device &device : m_controller.devices())
        devices.insert(device.id, &device);
    for (const SessionRow &session : m_controller.sessions()) {
        // A session in any other state, a paused one for instance, leaves its seats empty.
        if (session.status != SessionStatus::active)
            continue;
        const Device *device = devices.value(session.deviceId);
        if (!device)
            continue;
        // A multiplayer device seats one person per controller, held between one and two: 0
        // controllers give one person, 4 give two. Other devices seat one.
        const int count = multiplayer(device->effectiveModel()) ? std::clamp(session.controllersNow(), 1, 2) : 1;
        std::vector<Person> seated;
        // Session and seat are the only inputs, so nothing about a person depends on when the list
        // is rebuilt.
        for (int seat = 0; seat < count; ++seat)
            seated.push_back(Person::seeded(session.id, seat));
        m_people.insert(device->id, std::move(seated));
    }
    return m_people;
}

// Keeps each device's look for at most one second of the controller's clock, because the tag
// carries a running time. A floor change or another palette empties the cache earlier.
DeviceVisual IsoFloorView::visual(qint64 deviceId)
{
    const qint64 second = m_controller.now().toSecsSinceEpoch();
    const PalettePtr palette = PaletteScope::of(this);
    if (second != m_visualSecond || m_visualsAt != m_floorChanges || palette != m_visualPalette) {
        m_visuals.clear();
        m_visualSecond = second;
        m_visualsAt = m_floorChanges;
        m_visualPalette = palette;
    }
    const auto found = m_visuals.constFind(deviceId);
    if (found != m_visuals.cend())
        return *found;
    const DeviceVisual look = buildVisual(deviceId);
    m_visuals.insert(deviceId, look);
    return look;
}

DeviceVisual IsoFloorView::buildVisual(qint64 deviceId)
{
    const std::optional<Device> device = deviceById(deviceId);
    if (!device)
        return DeviceVisual::grey();
    const QDateTime &now = m_controller.now();
    const SessionRow *session = m_controller.sessionOf(deviceId);
    const DeviceState state = deviceStateOf(*device, session, now);
    const PalettePtr palette = PaletteScope::of(this);

    DeviceVisual look;
    // Without a session a device gets a tag only under maintenance; a free one keeps it empty.
    if (!session) {
        if (state == DeviceState::maintenance)
            look.tag = QStringLiteral("تعمیر");
    } else {
        // Counts down while a limited session still has time. In overtime, or without a limit, the
        // tag shows the time played instead.
        const std::optional<qint64> remaining = session->remainingSeconds(now);
        const qint64 seconds =
            remaining && state != DeviceState::overtime ? *remaining : session->playedSeconds(now);
        QString tag = formatHms(seconds);
        // Consoles put the game's name before the time. If it cannot be read, the plain time
        // remains, so one failed read does not cost the device its look.
        if (device->kind == DeviceKind::console) {
            try {
                const std::optional<GamePlay> game = m_controller.store().currentGame(session->id);
                if (game && !game->game.isEmpty())
                    tag = game->game + QStringLiteral(": ") + tag;
            } catch (const std::exception &e) {
                qWarning("IsoFloorView: the game could not be read: %s", e.what());
            }
        }
        look.tag = tag;
    }
    QColor color;
    switch (state) {
    case DeviceState::free:
        color = palette->success;
        break;
    case DeviceState::busy:
        color = palette->accent;
        break;
    // These two share a colour and are told apart by the flags below: a warning is also busy, a
    // pause is not.
    case DeviceState::paused:
    case DeviceState::warning:
        color = palette->warning;
        break;
    case DeviceState::overtime:
        color = palette->danger;
        break;
    case DeviceState::maintenance:
        color = palette->textMuted;
        break;
    }
    look.color = color.rgba();
    look.name = device->name;
    look.busy = state == DeviceState::busy || state == DeviceState::warning || state == DeviceState::overtime;
    look.screenOff = state == DeviceState::maintenance;
    look.alert = m_controller.deviceAlerts().contains(deviceId);
    look.warning = state == DeviceState::warning || state == DeviceState::overtime;
    return look;
}
