#pragma once

#include "features/hall/floor_page_state.h"
#include "features/hall/grid_painter.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <unordered_map>
#include <vector>

class AgentManager;
class DeviceTile;
class FloorController;
class Pill;
class QVariantAnimation;

// The flat map of the floor page: every device as a DeviceTile laid freely
// by its stored 2-D position, those failing the page's filter faded to 0.22.
// With editing on, a grid and a hint lie under the tiles and tiles are
// dragged and dropped (the drop is stored through the controller, which
// snaps the device to a free cell); otherwise a tap opens the dashboard.
// It reads and writes the page state's dragOffsets.
//
// The tiles stand below a band at the top that holds the hint, so the hint
// never covers one. Its minimum size hint is the least area it lays tiles
// over: a host that offers less scrolls it rather than squeezing the tiles
// into each other.
class FlatMap : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal dimOpacity = 0.22;
    static constexpr int fadeMs = 160;
    static inline const QString editHint = QStringLiteral("دستگاهها را بکش و هر جا خواستی رها کن");
    // The hint's distance from the top, and its room below it.
    static constexpr int hintTop = 8;
    static constexpr int hintGap = 6;
    // The least width the tiles are laid over: tiles of nearly full size.
    static constexpr int minWidth = 1000;

    FlatMap(FloorController &floor, FloorPageState &state, AgentManager *agents, QWidget *parent = nullptr);
    ~FlatMap() override;

    // Lays the tiles out again from the snapshot and the page state.
    void rebuild();
    // Whether tiles are dragged (the page's editLayout in the map view).
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }

    // The tile size for a panel width: 104..156 wide, 104..111.8 high.
    static QSizeF tileSize(qreal width);
    // Free spans of the last layout, below the band.
    QSizeF spans() const { return m_spans; }
    // The height of the band at the top that holds the hint.
    int topBand() const;
    // The width of minWidth and the height that keeps four rows of new
    // devices apart under the band.
    QSize minimumSizeHint() const override;
    DeviceTile *tileOf(qint64 deviceId) const;
    // The opacity the tile is fading to.
    std::optional<qreal> targetOpacity(qint64 deviceId) const;
    QWidget *editPill() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tile
    {
        QPointer<DeviceTile> tile;
        QVariantAnimation *fade = nullptr;
        qreal target = 1;
    };
    // Where the device's tile stands (unclamped): its drag entry or its
    // stored position over the spans.
    QPointF positionOf(const Device &device) const;
    void place(const Device &device, Tile &tile);
    void fadeTo(Tile &tile, qreal target);
    // Hides the tiles that later, undimmed tiles cover whole: they would
    // not be seen, and a big hall stacks many.
    void cull();
    void drop(qint64 deviceId);
    void open(qint64 deviceId);
    const Device *deviceOf(qint64 deviceId) const;
    void updateMask();

    FloorController &m_floor;
    FloorPageState &m_state;
    AgentManager *m_agents;
    bool m_editing = false;
    std::unordered_map<qint64, Tile> m_tiles;
    std::vector<qint64> m_order;
    QSizeF m_tile;
    QSizeF m_spans{1, 1};
    Pill *m_pill;
    QImage m_grid;
    std::optional<GridPainter> m_gridPainter;
    // The pointer on a tile.
    qint64 m_pressed = -1;
    QPointF m_pressAt;
    QPointF m_lastAt;
    bool m_dragging = false;
};
