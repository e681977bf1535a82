#pragma once

#include "core/adaptive_fps.h"
#include "core/floor_item.h"
#include "core/iso/iso_area.h"
#include "core/tv_notice.h"
#include "features/tv/tv_aurora_painter.h"
#include "features/tv/tv_info.h"
#include "features/tv/tv_settings.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

class FloorController;
class NowPlayingList;
class PaletteScope;
class ThemeController;
class TvAvailabilityRow;
class TvFeed;
class TvImageLoader;
class TvMap;
class TvMapLegend;
class TvLocationCard;
class TvMarqueeBar;
class TvNewsDeck;
class TvNoticeBoard;
class TvTime;
class TvWeatherCard;
class TvWallHeader;

// The TV board: a read-only, always dark view of the hall for customers. It
// reads everything from a FloorController and its store and writes nothing:
// header with name, logo and clock, the free and busy cards, the live map,
// the now-playing list, news and notices, and the marquee. Its data follows
// every reload of the controller; its clock-driven parts follow the
// controller's clock; its animations follow two time notifiers.
class TvWall : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultRotateEvery{28000};
    static constexpr std::chrono::milliseconds pageEvery{8000};
    static constexpr double slowStep = 0.066;

    TvWall(FloorController &floor, TvInfo info, std::function<void()> onExit = {},
           std::chrono::milliseconds rotateEvery = defaultRotateEvery, QWidget *parent = nullptr);
    ~TvWall() override;

    // The size factor of a board of that size: height / 1000 held to 0.55..2.2.
    static qreal scaleFor(const QSize &size);

    // Re-reads notices, floor items, live apps, settings and guest lines.
    void load();
    // One step of the frame ticker at t seconds since it started.
    void tickFrame(double t);

    // What the board shows (tests, benchmarks).
    const TvSettings &settings() const { return m_settings; }
    const std::vector<TvNotice> &notices() const { return m_notices; }
    const std::map<qint64, QString> &liveApps() const { return m_liveApps; }
    int rotation() const { return m_rotation; }
    int page() const { return m_page; }
    bool rightColumnShown() const;
    QString marqueeLine() const;
    TvFeed &feed();
    TvMap &map() { return *m_map; }
    NowPlayingList &nowPlaying() { return *m_nowPlaying; }
    TvNewsDeck *newsDeck() const { return m_deck; }
    TvNoticeBoard *noticeBoard() const { return m_noticeBoard; }
    TvLocationCard *locationCard() const { return m_locationCard; }
    TvWeatherCard *weatherCard() const { return m_weatherCard; }
    TvAvailabilityRow &availability() { return *m_availability; }
    TvWallHeader &header() { return *m_header; }
    TvMarqueeBar &marqueeBar() { return *m_marqueeBar; }
    TvTime &time() { return *m_time; }
    TvTime &slowTime() { return *m_slowTime; }
    int loads() const { return m_loads; }
    // Shows the now-playing list's page counter at that value (pictures).
    void setPage(int page);
    // Stops the ticker and timers (benchmarks step frames by hand).
    void pauseAnimation();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void start();
    void onClock();
    void onSite();
    void turn();
    void layOut();
    void refreshClockParts();
    void refreshMap();
    void refreshOverlay();
    void refreshColumn();
    // The background painter at the slow clock; stepBackground repaints
    // what changed since the last step.
    TvAuroraPainter aurora() const;
    void stepBackground();

    FloorController &m_floor;
    TvInfo m_info;
    std::function<void()> m_onExit;
    std::chrono::milliseconds m_rotateEvery;

    std::vector<FloorItem> m_items;
    IsoArea m_area;
    std::map<qint64, QString> m_liveApps;
    TvSettings m_settings;
    QStringList m_npcLines;
    std::vector<TvNotice> m_notices;
    int m_rotation = 0;
    int m_page = 0;
    QTimer m_rotationTimer;
    QTimer m_pageTimer;
    QTimer m_ticker;
    QElapsedTimer m_tickerClock;
    TvTime *m_time;
    TvTime *m_slowTime;
    AdaptiveFps m_fps;
    double m_lastFrame = 0;
    double m_lastSlow = 0;
    ThemeController *m_theme;
    PaletteScope *m_scope;
    TvFeed *m_feed = nullptr;
    TvImageLoader *m_images;
    bool m_started = false;
    bool m_disposed = false;
    int m_loads = 0;
    qreal m_s = 1;

    TvWallHeader *m_header;
    TvAvailabilityRow *m_availability;
    TvMap *m_map;
    TvMapLegend *m_legend;
    QWidget *m_column;
    NowPlayingList *m_nowPlaying;
    TvNewsDeck *m_deck = nullptr;
    TvNoticeBoard *m_noticeBoard = nullptr;
    qreal m_columnScale = 0;
    TvLocationCard *m_locationCard = nullptr;
    TvWeatherCard *m_weatherCard = nullptr;
    QString m_overlayKey;
    TvAuroraPainter m_shownAurora;
    TvMarqueeBar *m_marqueeBar;
    // Panel frames painted under the children.
    QRectF m_mapPanel;
    QRectF m_playingPanel;
    QRectF m_deckPanel;
    QRectF m_noticePanel;
};
