/*
 * Paints the hall frame by frame while rebuilding as little as it can. setInput and setTime only
 * store values and ask for a repaint; the paint then goes through paintInput, where ensureScene
 * refreshes the scene, the guests' director and the seated players, each when its own key or
 * source list has changed. Device looks are made on demand by the painter's callback and cached
 * until the clock second, the lists or the display settings change. On a rotation the old view is
 * kept as an image and faded out over the new one.
 */
#include "features/tv/tv_map.h"

#include "core/floor_controller.h"
#include "core/item_kind.h"
#include "core/iso/prim.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/iso/paint/iso_painter.h"
#include "features/tv/tv_status.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

TvMap::TvMap(FloorController &floor, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_cache(std::make_unique<IsoPaintCache>())
{
    // Qt does not clear the widget before painting, so each paint has to cover the whole area,
    // including one that fails.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(1.0);
    m_turn.setDuration(turnFadeMs);
    // Frees the frozen view, a full-size image, once it is no longer drawn.
    connect(&m_turn, &QVariantAnimation::finished, this, [this] {
        m_turnFrom = QImage();
        update();
    });
}

TvMap::~TvMap()
{
    m_cache->dispose();
}

void TvMap::setInput(Input input)
{
    // Needs a scene already built, as there is no old view to fade from before the first frame.
    // This and the drawing below must come before m_in is replaced, since paintFrame reads the old
    // rotation from it.
    const bool turned = input.rotation != m_in.rotation && m_scene && isVisible() && width() > 0 && height() > 0;
    if (turned) {
        // Freeze the old view and fade it out over the new one.
        const qreal dpr = devicePixelRatioF();
        // Made in device pixels to stay sharp on a scaled screen; the ratio set next lets the
        // painter go on working in widget coordinates.
        QImage from(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        from.setDevicePixelRatio(dpr);
        from.fill(Qt::transparent);
        {
            QPainter p(&from);
            paintFrame(p, QSizeF(size()));
        }
        m_turnFrom = std::move(from);
    }
    // Compared by content, so handing over an equal map keeps the cached looks. The input serial
    // below moves on each call, but that only has the key made again, not the scene.
    if (input.liveApps != m_in.liveApps)
        ++m_liveAppsSerial;
    m_in = std::move(input);
    ++m_inputSerial;
    if (turned) {
        // start() does nothing on a running animation, so a turn during a fade needs the stop
        // first. Stopping before the end does not emit finished, so the image just stored is kept.
        m_turn.stop();
        m_turn.start();
    }
    update();
}

void TvMap::setTime(double seconds)
{
    m_time = seconds;
    update();
}

// Only what shapes the layout belongs in the key. The environment, guest lines, live apps and
// device names are left out, so changing them keeps the scene; a new field that IsoScene::build
// depends on must be added here, or the old scene stays. A missing position or model is written as
// "null", which keeps it apart from position 0.
QString TvMap::sceneKeyOf(const Input &in, const std::vector<Device> &devices)
{
    QString s;
    s.reserve(int(64 + in.items.size() * 32 + devices.size() * 28));
    s += in.city ? QStringLiteral("true") : QStringLiteral("false");
    s += u'|';
    s += QString::number(in.area.w()) + u'x' + QString::number(in.area.h());
    s += u'|';
    s += QString::number(in.rotation);
    s += u'|';
    bool first = true;
    for (const FloorItem &i : in.items) {
        if (!first)
            s += u';';
        first = false;
        s += QString::number(i.id) + u',' + name(i.kind) + u',' + QString::number(i.gx) + u',' +
             QString::number(i.gy) + u',' + QString::number(i.w) + u',' + QString::number(i.d) + u',' +
             QString::number(i.rot) + u',' + QString::number(i.color);
    }
    s += u'|';
    first = true;
    for (const Device &d : devices) {
        if (!first)
            s += u';';
        first = false;
        s += QString::number(d.id) + u',' + (d.gx ? QString::number(*d.gx) : QStringLiteral("null")) + u',' +
             (d.gy ? QString::number(*d.gy) : QStringLiteral("null")) + u',' + QString::number(d.rot) + u',' +
             (d.model ? name(*d.model) : QStringLiteral("null")) + u',' + name(d.kind);
    }
    return s;
}

QHash<qint64, std::vector<Person>> TvMap::playersOf(const FloorController &floor)
{
    QHash<qint64, std::vector<Person>> out;
    for (const SessionRow &session : floor.sessions()) {
        if (session.status != SessionStatus::active)
            continue;
        const Device *device = nullptr;
        for (const Device &d : floor.devices()) {
            if (d.id == session.deviceId) {
                device = &d;
                break;
            }
        }
        // A session whose device is not in the list has nowhere to seat its players.
        if (!device)
            continue;
        // A reading of 0 controllers still seats one player and 4 seat two; a model without
        // multiplayer seats one whatever the count.
        const int count = multiplayer(device->effectiveModel()) ? std::clamp(session.controllersNow(), 1, 2) : 1;
        std::vector<Person> seated;
        for (int seat = 0; seat < count; ++seat)
            seated.push_back(Person::seeded(session.id, seat));
        // Should two active sessions name the same device, the later one in the list replaces the
        // earlier.
        out.insert(device->id, std::move(seated));
    }
    return out;
}

std::pair<qreal, QPointF> TvMap::fitOf(const IsoScene &scene, const QSizeF &box, bool city)
{
    const IsoViewBounds b = scene.bounds();
    // The x0, y0 corner is taken at height 2.2 and the others at the floor, so the extent includes
    // what rises at that corner.
    const QPointF pts[4] = {isoProject(b.x0, b.y0, 2.2), isoProject(b.x1, b.y0, 0), isoProject(b.x1, b.y1, 0),
                            isoProject(b.x0, b.y1, 0)};
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const QPointF &p : pts) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The tighter side decides, with 100 and 130 as margins that also keep the divisors above
    // zero. For a box of 1920 × 1080 and an extent of 860 × 590: min(1920 / 960, 1080 / 720) =
    // 1.5, and with the city 1.5 / 1.3, about 1.15.
    double scale = std::min(box.width() / (maxX - minX + 100), box.height() / (maxY - minY + 130));
    if (city)
        scale /= 1.3;
    // Clamped after the city's division, so the city view cannot fall below 0.25 either.
    scale = std::clamp(scale, 0.25, 3.0);
    const QPointF centre((minX + maxX) / 2, (minY + maxY) / 2);
    // The offset from the middle of the projected extent to the middle of the hall, multiplied by
    // the scale because pan is in screen pixels.
    const QPointF pan = (isoProject(scene.gridW / 2.0, scene.gridH / 2.0, 0) - centre) * scale;
    return {qreal(scale), pan};
}

DeviceVisual TvMap::buildVisual(const FloorController &floor, qint64 deviceId,
                                const std::map<qint64, QString> &liveApps, bool showGames,
                                const LauncherPalette &palette)
{
    const Device *device = nullptr;
    for (const Device &d : floor.devices()) {
        if (d.id == deviceId) {
            device = &d;
            break;
        }
    }
    // The id may come from a scene built with a device that has since left the list.
    if (!device)
        return DeviceVisual::grey();
    const SessionRow *session = floor.sessionOf(deviceId);
    const TvStatus status = tvStatusOf(*device, session, floor.now());
    std::optional<QString> game;
    if (showGames && session) {
        // A console's game is read from the store, that of other kinds from the live apps. A
        // failed read costs only the game's name: the tag falls back to the status.
        if (device->kind == DeviceKind::console) {
            try {
                if (const auto play = floor.store().currentGame(session->id))
                    game = play->game;
            } catch (const std::exception &e) {
                qWarning("TvMap: the game could not be read: %s", e.what());
            }
        } else if (const auto app = liveApps.find(deviceId); app != liveApps.end()) {
            game = app->second;
        }
    }
    DeviceVisual v;
    v.color = tvStatusColor(status, palette).rgba();
    v.name = device->name;
    // Free wins over a game that is still known, and the game wins over the status label.
    v.tag = status == TvStatus::free ? QStringLiteral("آزاد") : game ? *game : tvStatusLabel(status);
    // A session ending soon counts as busy and also raises the warning.
    v.busy = status == TvStatus::playing || status == TvStatus::endingSoon;
    v.screenOff = status == TvStatus::offline;
    v.alert = false;
    v.warning = status == TvStatus::endingSoon;
    return v;
}

DeviceVisual TvMap::visual(qint64 deviceId)
{
    const qint64 second = m_floor.now().toSecsSinceEpoch();
    const PalettePtr palette = PaletteScope::of(this);
    const auto &sessions = m_floor.sessions();
    const auto &devices = m_floor.devices();
    // One change empties the whole cache. The second is part of the test because status depends on
    // the clock: 20 devices at 30 frames a second cost 20 builds a second, not 600. Sizes are
    // compared besides addresses, as a list can change length in the same storage.
    if (second != m_visualSecond || sessions.data() != m_visualSessions || devices.data() != m_visualDevices ||
        sessions.size() != m_visualSessionCount || devices.size() != m_visualDeviceCount ||
        m_visualLiveApps != m_liveAppsSerial || palette != m_visualPalette || m_visualShowGames != m_in.showGames) {
        m_visuals.clear();
        m_visualSecond = second;
        m_visualSessions = sessions.data();
        m_visualDevices = devices.data();
        m_visualSessionCount = sessions.size();
        m_visualDeviceCount = devices.size();
        m_visualLiveApps = m_liveAppsSerial;
        m_visualPalette = palette;
        m_visualShowGames = m_in.showGames;
    }
    const auto found = m_visuals.constFind(deviceId);
    if (found != m_visuals.cend())
        return *found;
    ++m_visualBuilds;
    const DeviceVisual look = buildVisual(m_floor, deviceId, m_in.liveApps, m_in.showGames, *palette);
    m_visuals.insert(deviceId, look);
    return look;
}

void TvMap::ensureScene()
{
    const QString lines = m_in.npcLines.join(u'|');
    // m_linesKey starts unset, so the first call differs even when there are no lines.
    if (lines != m_linesKey) {
        m_linesKey = lines;
        m_director.reset();
    }
    // The key is made again only when the input or the device list changed.
    const auto &devices = m_floor.devices();
    // Comparing serial, address and size is cheap enough for each frame, while building the key
    // string is not. A reloaded list with the same layout gives an equal key, and the scene is
    // kept.
    if (m_keyInput != m_inputSerial || m_keyDevices != devices.data() || m_keyDeviceCount != devices.size()) {
        m_key = sceneKeyOf(m_in, devices);
        m_keyInput = m_inputSerial;
        m_keyDevices = devices.data();
        m_keyDeviceCount = devices.size();
    }
    const QString &key = m_key;
    if (!m_scene || key != m_sceneKey) {
        m_scene = IsoScene::build(m_in.area, m_floor.devices(), m_in.items, m_in.rotation,
                                  {WallMode::autoHeight, m_in.city});
        m_sceneKey = key;
        // The guests' world is built from the same items and devices, so it has to be made anew
        // below, which is why the scene comes first.
        m_director.reset();
        ++m_sceneBuilds;
    }
    // Turning guests off drops the director, so turning them on again starts a fresh one.
    if (!m_in.guests) {
        m_director.reset();
    } else if (!m_director) {
        m_director.emplace(NpcWorld::build(m_in.items, m_floor.devices(), m_in.area), m_in.npcLines);
        ++m_directorBuilds;
    }
    // The flag forces the first build: an empty list may have a null address, equal to the initial
    // members, and would pass for unchanged.
    if (!m_playersMade || m_floor.sessions().data() != m_playersSessions ||
        m_floor.devices().data() != m_playersDevices) {
        m_players = playersOf(m_floor);
        m_playersSessions = m_floor.sessions().data();
        m_playersDevices = m_floor.devices().data();
        m_playersMade = true;
    }
}

// The result points into this map (cache, director, scene, and the callback's this), so use it at
// once: a later ensureScene may replace what it points to.
IsoPaintInput TvMap::paintInput()
{
    ensureScene();
    const PalettePtr palette = PaletteScope::of(this);
    IsoPaintInput in;
    in.accent = palette->accent;
    in.animate = true;
    in.background = palette->background;
    in.cache = m_cache.get();
    in.director = m_director ? &*m_director : nullptr;
    in.guestCount = m_director ? m_director->world().npcCount() : 0;
    in.dpr = devicePixelRatioF();
    in.time = m_time;
    const auto [zoom, pan] = fitOf(*m_scene, QSizeF(size()), m_in.city);
    in.zoom = zoom;
    in.pan = pan;
    in.players = m_players;
    in.pixel = false;
    in.scene = &*m_scene;
    in.ink = palette->text;
    in.visual = [this](qint64 id) { return visual(id); };
    in.showLabels = true;
    in.edit = false;
    // Without the city, env keeps its default even if the input carries one.
    if (m_in.city)
        in.env = m_in.env;
    return in;
}

void TvMap::paintFrame(QPainter &p, const QSizeF &size)
{
    IsoPainter painter(paintInput());
    painter.paint(p, size);
}

void TvMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    try {
        paintFrame(p, QSizeF(size()));
        ++m_frames;
        // The new view is already painted at full strength; the old one goes over it at 1 minus
        // the progress, so 275 ms into the 1100 ms it is drawn at 0.75.
        if (!m_turnFrom.isNull() && turning()) {
            p.setOpacity(1.0 - m_turn.currentValue().toDouble());
            p.drawImage(QPointF(0, 0), m_turnFrom);
        }
    } catch (const std::exception &e) {
        // Frames come many times a second, so only the first failure is logged. The fill replaces
        // a half-drawn frame, as Qt clears nothing here.
        if (!m_failed)
            qWarning("TvMap: a frame failed: %s", e.what());
        m_failed = true;
        p.fillRect(rect(), PaletteScope::of(this)->background);
    }
}
