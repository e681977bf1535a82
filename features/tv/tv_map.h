#pragma once

#include "core/floor_item.h"
#include "core/iso/iso_area.h"
#include "core/iso/iso_env.h"
#include "core/iso/iso_scene.h"
#include "core/iso/npc_director.h"
#include "core/iso/person.h"
#include "core/launcher_palette.h"
#include "features/iso/paint/device_visual.h"
#include "features/iso/paint/iso_paint_cache.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class FloorController;
struct IsoPaintInput;

// The TV board's live isometric picture of the hall: read-only, no pointer
// input. Devices are coloured and tagged by their TV status, active sessions
// seat their players, guests walk and, with the city switch, the city and the
// sky surround the hall. A new rotation cross-fades from the old view in
// 1100 ms.
class TvMap : public QWidget
{
    Q_OBJECT

public:
    static constexpr int turnFadeMs = 1100;

    struct Input
    {
        IsoArea area;
        std::vector<FloorItem> items;
        std::map<qint64, QString> liveApps;
        bool showGames = true;
        bool guests = true;
        bool city = true;
        QStringList npcLines;
        int rotation = 0;
        std::optional<IsoEnv> env;
    };

    explicit TvMap(FloorController &floor, QWidget *parent = nullptr);
    ~TvMap() override;

    void setInput(Input input);
    const Input &input() const { return m_in; }
    // The board's fast animation time, in seconds.
    void setTime(double seconds);

    // The layout key of the scene (city, hall size, rotation, items, devices).
    static QString sceneKeyOf(const Input &input, const std::vector<Device> &devices);
    // Seated players per device id: active sessions only, one or two by model.
    static QHash<qint64, std::vector<Person>> playersOf(const FloorController &floor);
    // Scale and pan that fit the scene into a box of this size.
    static std::pair<qreal, QPointF> fitOf(const IsoScene &scene, const QSizeF &box, bool city);
    // The look of a device at the controller's clock (built, not cached).
    static DeviceVisual buildVisual(const FloorController &floor, qint64 deviceId,
                                    const std::map<qint64, QString> &liveApps, bool showGames,
                                    const LauncherPalette &palette);

    // The look of a device, built once per device and clock second.
    DeviceVisual visual(qint64 deviceId);
    // What the painter of the next frame gets.
    IsoPaintInput paintInput();

    // Counters for the tests and benchmarks.
    int sceneBuilds() const { return m_sceneBuilds; }
    int directorBuilds() const { return m_directorBuilds; }
    int visualBuilds() const { return m_visualBuilds; }
    int frames() const { return m_frames; }
    const IsoPaintCache &paintCache() const { return *m_cache; }
    bool turning() const { return m_turn.state() == QAbstractAnimation::Running; }
    const IsoScene *scene() const { return m_scene ? &*m_scene : nullptr; }
    const NpcDirector *director() const { return m_director ? &*m_director : nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ensureScene();
    void paintFrame(QPainter &p, const QSizeF &size);

    FloorController &m_floor;
    Input m_in;
    double m_time = 0;
    std::unique_ptr<IsoPaintCache> m_cache;
    std::optional<IsoScene> m_scene;
    QString m_sceneKey;
    // The key of the current input and device list.
    QString m_key;
    quint64 m_inputSerial = 0;
    quint64 m_keyInput = ~quint64(0);
    const void *m_keyDevices = nullptr;
    std::size_t m_keyDeviceCount = 0;
    std::optional<NpcDirector> m_director;
    std::optional<QString> m_linesKey;
    QHash<qint64, DeviceVisual> m_visuals;
    qint64 m_visualSecond = -1;
    // The snapshot lists the looks were made with, by identity (a reload
    // replaces a list only when its table changed).
    const void *m_visualSessions = nullptr;
    const void *m_visualDevices = nullptr;
    std::size_t m_visualSessionCount = 0;
    std::size_t m_visualDeviceCount = 0;
    quint64 m_liveAppsSerial = 0;
    quint64 m_visualLiveApps = 0;
    PalettePtr m_visualPalette;
    bool m_visualShowGames = true;
    QHash<qint64, std::vector<Person>> m_players;
    const void *m_playersSessions = nullptr;
    const void *m_playersDevices = nullptr;
    bool m_playersMade = false;
    // The view before a turn, fading out over the new one.
    QImage m_turnFrom;
    QVariantAnimation m_turn;
    int m_sceneBuilds = 0;
    int m_directorBuilds = 0;
    int m_visualBuilds = 0;
    int m_frames = 0;
    bool m_failed = false;
};
