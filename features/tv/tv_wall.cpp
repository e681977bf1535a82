/*
 * Builds the board from child widgets and feeds them from the floor controller, the store, the
 * site feed and the weather. The constructor only creates and wires; reading and timers begin with
 * the first show. load() copies the store's data into members, and refreshMap(), layOut() and
 * refreshClockParts() hand those members to the children. One frame timer publishes two clocks, a
 * fast one for the map and a slower one for the background and the cards. The scale m_s set in
 * layOut() is shared by the parts refreshed after it.
 */
#include "features/tv/tv_wall.h"

#include "core/floor_controller.h"
#include "core/iso/iso_env.h"
#include "core/iso/npc_settings.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "core/theme_controller.h"
#include "core/tv_feed.h"
#include "core/tv_image_loader.h"
#include "core/weather_service.h"
#include "core/tv_slide.h"
#include "features/tv/notice_book.h"
#include "features/tv/now_playing_list.h"
#include "features/tv/tv_aurora_painter.h"
#include "features/tv/tv_availability_row.h"
#include "features/tv/tv_map.h"
#include "features/tv/tv_location_card.h"
#include "features/tv/tv_map_legend.h"
#include "features/tv/tv_marquee_bar.h"
#include "features/tv/tv_news_deck.h"
#include "features/tv/tv_notice_board.h"
#include "features/tv/tv_panel.h"
#include "features/tv/tv_time.h"
#include "features/tv/tv_wall_header.h"
#include "features/tv/tv_weather_card.h"
#include "ui/kit/palette_scope.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Runs one read of the store; a failure keeps the old value.
template <typename F>
void readKeeping(const char *what, F &&read)
{
    // Each read has its own try block, so one that fails does not stop those after it. The
    // assignment inside the callable happens only once the read has returned.
    try {
        read();
    } catch (const std::exception &e) {
        qWarning("TvWall: %s could not be read: %s", what, e.what());
    }
}

} // namespace

TvWall::TvWall(FloorController &floor, TvInfo info, std::function<void()> onExit,
               std::chrono::milliseconds rotateEvery, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_info(std::move(info)), m_onExit(std::move(onExit)),
      m_rotateEvery(rotateEvery), m_time(new TvTime(this)), m_slowTime(new TvTime(this)),
      m_images(new TvImageLoader(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background first, so paintEvent() has to cover all of the region it is
    // given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Always dark, in the TV window and inside the main window alike: a
    // theme of its own that reads no preference.
    m_theme = new ThemeController(nullptr, this);
    m_scope = new PaletteScope(m_theme, this);
    m_scope->attach(this);
    m_header = new TvWallHeader(*m_slowTime, *m_images, this);
    m_availability = new TvAvailabilityRow(*m_slowTime, this);
    m_map = new TvMap(m_floor, this);
    m_legend = new TvMapLegend(m_map);
    m_column = new QWidget(this);
    m_nowPlaying = new NowPlayingList(m_column);
    m_marqueeBar = new TvMarqueeBar(this);
    m_header->setInfo(m_info.name, m_info.logo.value_or(QString()));

    connect(m_time, &TvTime::changed, m_map, &TvMap::setTime);
    connect(m_slowTime, &TvTime::changed, this, [this] { callSafely("TvWall background", [this] { stepBackground(); }); });

    m_rotationTimer.setInterval(m_rotateEvery);
    connect(&m_rotationTimer, &QTimer::timeout, this, [this] { callSafely("TvWall rotation", [this] { turn(); }); });
    m_pageTimer.setInterval(pageEvery);
    connect(&m_pageTimer, &QTimer::timeout, this, [this] {
        callSafely("TvWall page", [this] {
            // While the board is hidden the page stands still instead of running on unseen.
            if (!isVisible())
                return;
            ++m_page;
            refreshClockParts();
        });
    });
    // Qt's coarse timers may be off by about 5 percent, too uneven for frame steps.
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        callSafely("TvWall frame", [this] { tickFrame(m_tickerClock.nsecsElapsed() / 1e9); });
    });
}

TvWall::~TvWall()
{
    // Connections to the floor and the weather go with this object; the floor
    // may already be gone.
    m_disposed = true;
    if (m_feed) {
        // Disconnected before dispose(), so that a change signalled while the feed shuts down
        // cannot reach this half-destroyed object.
        disconnect(m_feed, nullptr, this, nullptr);
        m_feed->dispose();
    }
    m_rotationTimer.stop();
    m_pageTimer.stop();
    m_ticker.stop();
    m_fps.stop();
}

qreal TvWall::scaleFor(const QSize &size)
{
    // A height of 1080 gives 1.08 and 400 is held at 0.55. The width plays no part in the scale.
    return std::clamp(size.height() / 1000.0, 0.55, 2.2);
}

TvFeed &TvWall::feed()
{
    // Made on first use, because a resize can lay out the column and ask for slides before start()
    // has run.
    if (!m_feed)
        m_feed = new TvFeed(this);
    return *m_feed;
}

void TvWall::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the board again must not connect the signals a second time.
    if (!m_started)
        start();
}

void TvWall::start()
{
    m_started = true;
    connect(&m_floor, &FloorController::changed, this, [this] { callSafely("TvWall load", [this] { load(); }); });
    connect(&m_floor, &FloorController::nowChanged, this,
            [this] { callSafely("TvWall clock", [this] { onClock(); }); });
    // Connected before the feed starts, so that its first change is not missed.
    connect(&feed(), &TvFeed::changed, this, [this] { callSafely("TvWall feed", [this] { onSite(); }); });
    if (m_info.weather)
        connect(m_info.weather, &WeatherService::changed, this,
                [this] { callSafely("TvWall weather", [this] { onSite(); }); });
    feed().start();
    // Long runs that check memory ask for the feed more often than its period.
    if (const int every = qEnvironmentVariableIntValue("BRAX_TV_FEED_EVERY_MS"); every >= 1000) {
        // An unset or non-numeric variable reads as 0 and adds no timer, as does any period under
        // one second.
        auto *again = new QTimer(this);
        connect(again, &QTimer::timeout, this, [this] { callSafely("TvWall feed", [this] { feed().refresh(); }); });
        again->start(every);
    }
    load();
    m_fps.start();
    m_tickerClock.start();
    // The budget is in seconds and the timer takes whole milliseconds: 1/60 s becomes 17.
    m_ticker.start(int(std::lround(m_fps.frameBudget() * 1000)));
    m_rotationTimer.start();
    m_pageTimer.start();
}

void TvWall::setPage(int page)
{
    m_page = page;
    refreshClockParts();
}

void TvWall::pauseAnimation()
{
    // Stops frames, rotation and page turns only; changes of the floor, feed and weather still
    // update the board.
    m_ticker.stop();
    m_rotationTimer.stop();
    m_pageTimer.stop();
}

void TvWall::tickFrame(double t)
{
    const double budget = m_fps.frameBudget();
    const int wanted = int(std::lround(budget * 1000));
    // Follows a changed frame budget, but leaves a stopped ticker as it is.
    if (m_ticker.isActive() && m_ticker.interval() != wanted)
        m_ticker.setInterval(wanted);
    // A timer may fire a little early: allow 2 ms.
    if (t - m_lastFrame < budget - 0.002)
        return;
    m_lastFrame = t;
    m_time->publish(t);
    // The slow clock steps only within a frame that the fast clock has just published, so its
    // repaints fall together with the map's.
    if (t - m_lastSlow >= slowStep) {
        m_lastSlow = t;
        m_slowTime->publish(t);
    }
}

void TvWall::load()
{
    // Once started, a hidden board reads nothing from the store. Before the start the call goes
    // through.
    if (m_disposed || (m_started && !isVisible()))
        return;
    ++m_loads;
    BraxStore &store = m_floor.store();
    const QDateTime now = m_floor.now();
    readKeeping("the notices", [&] { m_notices = NoticeBook::active(store.loadTvNotices(), now); });
    readKeeping("the floor items", [&] { m_items = store.floorItems(); });
    readKeeping("the hall size", [&] { m_area = store.floorArea(); });
    readKeeping("the live apps", [&] { m_liveApps = store.liveAppsByDevice(now); });
    readKeeping("the settings", [&] { m_settings = TvSettings::load(store); });
    readKeeping("the guest lines", [&] { m_npcLines = NpcSettings::load(store).lines; });
    refreshMap();
    // Runs before the clock parts because it sets the scale they are given.
    layOut();
    refreshClockParts();
}

void TvWall::onSite()
{
    if (!isVisible())
        return;
    // The store is not read here; the map gets the data of the last load() with the new weather.
    refreshMap();
    layOut();
    refreshOverlay();
    update();
}

void TvWall::onClock()
{
    if (!isVisible())
        return;
    refreshClockParts();
}

void TvWall::turn()
{
    if (!m_settings.rotate || !isVisible())
        return;
    // Steps through 0, 1, 2, 3 and back to 0. Only the map depends on it, so nothing else is
    // refreshed.
    m_rotation = (m_rotation + 1) % 4;
    refreshMap();
}

void TvWall::refreshMap()
{
    TvMap::Input in;
    in.area = m_area;
    in.items = m_items;
    in.liveApps = m_liveApps;
    in.showGames = m_settings.showGames;
    in.guests = m_settings.guests;
    in.city = m_settings.city;
    in.npcLines = m_npcLines;
    in.rotation = m_rotation;
    const QDateTime now = m_floor.now();
    // Without a weather service the surroundings are derived from the time alone.
    in.env = m_info.weather ? IsoEnv::fromWeatherService(*m_info.weather, now) : IsoEnv::fromWeather(std::nullopt, now);
    m_map->setInput(std::move(in));
}

void TvWall::refreshClockParts()
{
    // Read once, so the header and the list of running games are given the same moment.
    const QDateTime now = m_floor.now();
    m_header->setNow(now);
    refreshOverlay();
    m_availability->setFigures(TvAvailabilityRow::figuresOf(m_floor), m_s);
    if (rightColumnShown())
        m_nowPlaying->setData(NowPlayingList::collect(m_floor, m_liveApps, m_settings.showGames, now), m_s, m_page);
    m_marqueeBar->setLine(marqueeLine(), m_s);
}

QString TvWall::marqueeLine() const
{
    const QStringList games = m_settings.showGames ? TvMarqueeBar::gamesNow(m_floor, m_liveApps) : QStringList();
    return TvMarqueeBar::lineOf(m_settings.message, games, m_settings.showGames);
}

bool TvWall::rightColumnShown() const
{
    // Real pixels, not scaled ones. layOut() and refreshClockParts() both ask here, so the list
    // gets data just when its column has a place.
    return width() >= 1000;
}

void TvWall::resizeEvent(QResizeEvent *)
{
    layOut();
    refreshClockParts();
}

// Works from the top and bottom edges inwards and leaves the rest to the map and the column. At
// 1920 by 1080 the scale is 1.08, the middle area runs from y = 252.72 to 995.76, the column is
// 496.8 wide and the map panel starts at x = 544.32.
void TvWall::layOut()
{
    const qreal s = scaleFor(size());
    m_s = s;
    const QRectF content = QRectF(rect()).adjusted(28 * s, 22 * s, -28 * s, -18 * s);
    const qreal headerH = 88 * s;
    const qreal rowH = 96 * s;
    const qreal marqueeH = 48 * s;
    m_header->setScale(s);
    m_header->setGeometry(QRectF(content.left(), content.top(), content.width(), headerH).toAlignedRect());
    const qreal rowTop = content.top() + headerH + 14 * s;
    const qreal margin = tvPanelGlowMargin(s);
    // The widget is larger than its row by the glow margin on each side, so the glow is not
    // clipped at the widget's edge.
    m_availability->setGeometry(
        QRectF(content.left() - margin, rowTop - margin, content.width() + 2 * margin, rowH + 2 * margin)
            .toAlignedRect());
    const qreal mainTop = rowTop + rowH + 14 * s;
    const qreal mainBottom = content.bottom() - marqueeH - 12 * s;
    // On a very low window the fixed rows can use up the height; the middle area then becomes
    // empty instead of negative.
    const QRectF main(content.left(), mainTop, content.width(), std::max<qreal>(0, mainBottom - mainTop));
    m_marqueeBar->setGeometry(QRectF(content.left(), content.bottom() - marqueeH, content.width(), marqueeH)
                                  .toAlignedRect());

    QRectF mapPanel = main;
    // Emptied first, because paintEvent() skips empty rectangles and a panel without content must
    // not keep its old place.
    m_playingPanel = m_deckPanel = m_noticePanel = QRectF();
    const bool column = rightColumnShown();
    m_column->setVisible(column);
    if (column) {
        const qreal colW = std::min(460 * s, 0.34 * width());
        // Right to left: the map at the start, the column at the end.
        const QRectF col(main.left(), main.top(), colW, main.height());
        mapPanel = QRectF(col.right() + 16 * s, main.top(), main.width() - colW - 16 * s, main.height());
        m_column->setGeometry(col.toAlignedRect());
        // Must come before the deck and the notice board are used below, since it may create or
        // replace them.
        refreshColumn();
        const qreal gap = 12 * s;
        const QList<TvSlide> slides = feed().slides();
        qreal noticeH = 0;
        if (!m_notices.empty()) {
            const int inner = int(col.width() - 24 * s);
            noticeH = m_noticeBoard->heightForWidth(inner) + 24 * s;
            m_noticePanel = QRectF(0, col.height() - noticeH, col.width(), noticeH);
            m_noticeBoard->setGeometry(m_noticePanel.adjusted(12 * s, 12 * s, -12 * s, -12 * s).toAlignedRect());
        }
        m_noticeBoard->setVisible(!m_notices.empty());
        const qreal rest = col.height() - noticeH - (m_notices.empty() ? 0 : gap) - (slides.isEmpty() ? 0 : gap);
        const qreal deckFlex = slides.isEmpty() ? 0 : m_notices.empty() ? 4 : 3;
        // The list takes 5 parts against 4 for the deck, or 3 when notices are shown too. A rest
        // of 900 without notices splits into 500 and 400; without slides the list takes it all.
        const qreal playingH = rest * 5 / (5 + deckFlex);
        // In the board's coordinates, whereas the deck and notice rectangles are relative to the
        // column and are moved by its position in paintEvent().
        m_playingPanel = QRectF(col.left(), col.top(), col.width(), playingH);
        m_nowPlaying->setGeometry(QRectF(0, 0, col.width(), playingH).toAlignedRect());
        if (!slides.isEmpty()) {
            m_deckPanel = QRectF(0, playingH + gap, col.width(), rest - playingH);
            m_deck->setGeometry(m_deckPanel.toAlignedRect());
        }
        // Needed for a deck just made as well: a child added to a visible parent stays hidden
        // until it is shown.
        m_deck->setVisible(!slides.isEmpty());
    }
    m_mapPanel = mapPanel;
    // The inset leaves the edge of the panel painted beneath visible around the map.
    const QRect inner = mapPanel.adjusted(1.5, 1.5, -1.5, -1.5).toAlignedRect();
    m_map->setGeometry(inner);
    const qreal r = 24 * s;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), r, r);
    // The mask cuts the map, and the children lying on it, to rounded corners. It is in the map's
    // own coordinates, so the path starts at 0, 0.
    m_map->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    m_legend->setScale(s);
    // Placed from its own size, so the scale has to be set first.
    m_legend->move(QPointF(inner.width() - 14 * s - m_legend->width(), inner.height() - 12 * s - m_legend->height())
                       .toPoint());
    m_legend->raise();
    m_overlayKey.clear();
    refreshOverlay();
    update();
}

void TvWall::refreshColumn()
{
    const qreal s = m_s;
    if (m_columnScale != s) {
        // The deck and the board take their scale when made.
        const int index = m_deck ? m_deck->index() : 0;
        const int page = m_noticeBoard ? m_noticeBoard->page() : 0;
        delete m_deck;
        delete m_noticeBoard;
        const QList<TvSlide> slides = feed().slides();
        m_deck = new TvNewsDeck(std::vector<TvSlide>(slides.begin(), slides.end()), m_slowTime, s, 9000, m_column);
        m_noticeBoard = new TvNoticeBoard(m_notices, s, 10000, m_column);
        // The replacements start anew, so they are stepped forward to the slide and page that were
        // showing before the resize.
        for (int i = 0; i < index; ++i)
            m_deck->advance();
        for (int i = 0; i < page; ++i)
            m_noticeBoard->advance();
        m_columnScale = s;
        return;
    }
    const QList<TvSlide> slides = feed().slides();
    const std::vector<TvSlide> list(slides.begin(), slides.end());
    // At an unchanged scale the widgets are kept and get new content only when it differs.
    if (list != m_deck->slides())
        m_deck->setSlides(list);
    if (m_notices != m_noticeBoard->notices())
        m_noticeBoard->setNotices(m_notices);
}

void TvWall::refreshOverlay()
{
    const qreal s = m_s;
    const QSize panel = m_map->size();
    const bool shown = panel.width() >= 640 && panel.height() >= 380;
    const QDateTime now = m_floor.now();
    std::optional<GamenetPlace> place;
    std::optional<WeatherInfo> weather;
    if (m_info.weather) {
        place = m_info.weather->place();
        // Weather older than six hours is left out, which also changes the key below and so
        // rebuilds the cards without it.
        if (m_info.weather->weather() && m_info.weather->weather()->isFresh(now.toMSecsSinceEpoch(), 6 * 3600 * 1000))
            weather = m_info.weather->weather();
    }
    // Made again only when what they show changes (the clock minute for the
    // weather card's line of the hour).
    QString key;
    if (shown) {
        key = QString::number(panel.width()) + u'x' + QString::number(panel.height()) + u'|' + QString::number(s) +
              u'|' + m_info.name + u'|';
        if (place)
            key += place->city + u'|' + place->address + u'|' + QString::number(place->lat) + u',' +
                   QString::number(place->lon);
        // The hour is part of the key, so the cards are made again when 14:59 turns to 15:00 even
        // if the weather is the same.
        if (weather)
            key += u'|' + QString::number(weather->fetchedAt) + u'|' + now.toString(QStringLiteral("HH"));
    }
    if (key == m_overlayKey)
        return;
    m_overlayKey = key;
    delete m_locationCard;
    m_locationCard = nullptr;
    delete m_weatherCard;
    m_weatherCard = nullptr;
    if (!shown)
        return;
    const qreal a = std::min(0.3 * panel.width(), 330 * s);
    m_locationCard = new TvLocationCard(place, m_info.name, m_info.gamenetId, m_slowTime, s, m_map);
    // Anchored to the top right corner of the map, with a height of 0.62 of the width; the weather
    // card takes the top left.
    m_locationCard->setGeometry(QRectF(panel.width() - 14 * s - a, 14 * s, a, 0.62 * a).toAlignedRect());
    m_locationCard->show();
    // The cards lie on the map, which repaints on every frame and them with
    // it: a repaint of their own on the slow clock would have the map
    // painted a second time in that frame.
    disconnect(m_slowTime, nullptr, m_locationCard, nullptr);
    if (weather) {
        const qreal w = std::min(0.34 * panel.width(), 380 * s);
        m_weatherCard = new TvWeatherCard(*weather, m_slowTime, s, now, m_map);
        m_weatherCard->setGeometry(QRectF(14 * s, 14 * s, w, m_weatherCard->heightForWidth(int(w))).toAlignedRect());
        m_weatherCard->show();
        disconnect(m_slowTime, nullptr, m_weatherCard, nullptr);
    }
}

TvAuroraPainter TvWall::aurora() const
{
    const PalettePtr pal = PaletteScope::of(this);
    TvAuroraPainter aurora;
    // Uses the slow clock's last value, so a repaint between two steps draws the same background
    // again.
    aurora.t = m_slowTime->value();
    aurora.accent = pal->accent;
    aurora.background = PaletteColor::lerp(pal->background, Qt::black, 0.5);
    return aurora;
}

void TvWall::stepBackground()
{
    // Only what moved: the stars, or everything when the glows took a step;
    // never under the map, which is opaque (a region of the board over it
    // would have the map painted once more in the same frame).
    const TvAuroraPainter now = aurora();
    // The region is the difference from the state seen at the last step, so m_shownAurora has to
    // be replaced each time.
    QRegion changed = now.changedRegion(m_shownAurora, QSizeF(size()));
    m_shownAurora = now;
    if (m_map->isVisible())
        changed -= m_map->geometry();
    update(changed);
}

void TvWall::paintEvent(QPaintEvent *event)
{
    try {
        QPainter p(this);
        // Keeps the painting within the part asked for; the background goes first because the
        // panels and their glow lie on top of it.
        p.setClipRegion(event->region());
        const PalettePtr pal = PaletteScope::of(this);
        const TvAuroraPainter aurora = this->aurora();
        aurora.paint(p, QSizeF(size()));
        p.setRenderHint(QPainter::Antialiasing);
        // Panels with their glow outside the repainted part are left alone.
        const qreal margin = tvPanelGlowMargin(m_s) + 2;
        const auto panel = [&](const QRectF &rect, const TvPanelLook &look) {
            if (!rect.isEmpty() && event->region().intersects(rect.adjusted(-margin, -margin, margin, margin).toAlignedRect()))
                tvPanel(p, rect, *pal, m_s, look);
        };
        panel(m_mapPanel, TvPanelLook{0.45, std::nullopt, 24});
        // With the column hidden the offset is zero and the column's rectangles are empty, so they
        // are skipped.
        const QPointF off = m_column->isVisible() ? QPointF(m_column->pos()) : QPointF();
        panel(m_playingPanel, TvPanelLook{});
        panel(m_deckPanel.translated(off), TvPanelLook{});
        panel(m_noticePanel.translated(off), TvPanelLook{0.34, QColor(0xFFFBBF24), 22});
    } catch (const std::exception &e) {
        qWarning("TvWall: paint failed: %s", e.what());
    }
}

void TvWall::keyPressEvent(QKeyEvent *event)
{
    // Without an exit callback Esc takes the default path, where QWidget ignores it and the parent
    // window receives it.
    if (event->key() == Qt::Key_Escape && m_onExit) {
        event->accept();
        callSafely("TvWall exit", m_onExit);
        return;
    }
    QWidget::keyPressEvent(event);
}
