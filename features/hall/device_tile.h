#pragma once

#include "core/launcher_palette.h"
#include "core/models.h"
#include "ui/glass/box_layer.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

class FloorController;
class QPaintEvent;

// The card of one device on the flat map: kind and name, agent and health
// icons, the live state, and for a running session its clock and amount.
// It takes no input; its host places it, handles taps and drags and dims it.
//
// Given the floor controller and the device, it reads the device's open
// session, the agent and health flags and the time from the controller, and
// redraws on every tick of the controller's clock. The setters below serve
// hosts that feed it themselves; the host gives it the new device row after
// each reload.
//
// What stays still (the card, its glow and its fixed texts) is kept as one
// picture, made again only when it changes; the clock and the amount are
// drawn over it from glyphs shaped once, and a new second repaints only their
// lines. The glow reaches past the tile: its parent's TileGlows paints it.
class DeviceTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal radius = 20;
    static constexpr int lookMs = 220;
    static inline const QString startHint = QStringLiteral("برای شروع کلیک کن");
    static inline const QString inRepair = QStringLiteral("در حال تعمیر");
    static inline const QString agentTooltip = QStringLiteral("ایجنت متصل است");
    static inline const QString alertTooltipPrefix = QStringLiteral("هشدار سلامت: ");

    explicit DeviceTile(QWidget *parent = nullptr);
    DeviceTile(FloorController *floor, const Device &device, QWidget *parent = nullptr);
    ~DeviceTile() override;

    void setDevice(const Device &device);
    void setSession(const std::optional<SessionRow> &session);
    void setNow(const QDateTime &now);
    void setAgentConnected(bool connected);
    void setHealthAlert(const QString &text);
    // The whole card's opacity (a host dims tiles that fail its filter).
    void setOpacity(qreal opacity);
    qreal opacity() const;

    const Device &device() const { return m_device; }
    const std::optional<SessionRow> &session() const { return m_session; }

    // What the card shows now.
    DeviceState state() const;
    QString stateLabel() const;
    QColor stateColor() const;
    static QString stateIcon(DeviceState state);
    // The one colour of each state wherever it is drawn.
    static QColor stateColor(const LauncherPalette &palette, DeviceState state);
    static QString kindIcon(DeviceKind kind);
    // warning or overtime: thick border and strong glow.
    bool isAlert() const;
    // The muted line of a card without a session.
    QString idleText() const;
    // Clock and amount of a session (empty without one).
    QString clockText() const;
    QString amountText() const;
    bool showsHealthAlert() const { return !m_healthAlert.isEmpty(); }
    bool showsAgent() const { return m_agentConnected; }
    // The tooltip of whatever lies under a point, or empty.
    QString tooltipAt(const QPointF &pos) const;

    // The card's decoration as painted now (mid-way while a new state's look
    // animates in).
    struct Look
    {
        QColor fillStart; // top-right end of the fill gradient
        QColor border;
        qreal borderWidth = 1.2;
        QColor shadow;
        qreal shadowBlur = 14;
    };
    Look look() const;
    QVariantAnimation *lookAnimation() { return &m_lookAnim; }

    QSize sizeHint() const override { return {156, 112}; }
    QSize minimumSizeHint() const override { return {104, 104}; }

    // Paints the card's content (not its glow) into (0, 0, size).
    void paintCard(QPainter &p);
    // How far the glow reaches past the card, and the area it covers in the
    // parent's coordinates.
    static int glowReach();
    QRect glowRect() const;
    // Paints the glow around the card (not under it) on a painter of the
    // parent's coordinates.
    void paintGlow(QPainter &p);
    // Times the still picture was made, for tests.
    int stillRenders() const { return m_stillRenders; }

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // What the still picture shows; it is made again when this changes.
    struct StillKey
    {
        PalettePtr palette;
        QSize size;
        qreal dpr = 1;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        QRgb fill = 0;
        QRgb border = 0;
        qreal borderWidth = 0;
        QRgb shadow = 0;
        qreal shadowBlur = 0;
        DeviceState state = DeviceState::free;
        DeviceKind kind = DeviceKind::pc;
        QString name, idle;
        bool session = false, agent = false, health = false;
        bool operator==(const StillKey &) const = default;
    };
    StillKey stillKey(const Look &look, qreal dpr) const;
    // The still picture for now: the card at (reach, reach) × dpr with its
    // glow around it.
    const QImage &still(qreal dpr);
    // The clock and the amount of a session over the still picture.
    void paintLive(QPainter &p);
    // After a change of data: the whole tile when its still picture changes,
    // else the lines of the texts that changed.
    void repaintChanged();
    void updateGlow();
    // The card's fill and border, drawn apart from its texts.
    struct BoxKey
    {
        QSize size;
        QRgb fill = 0;
        QRgb panel = 0;
        QRgb border = 0;
        qreal borderWidth = 0;
        bool operator==(const BoxKey &) const = default;
    };
    BoxKey boxKey(const Look &look) const;
    // Draws the box for key into image (its whole picture).
    void drawBox(QImage &image, const BoxKey &key);
    // The card's fixed texts and icons over its box.
    void renderStill(QPainter &p, const Look &look);

    struct Parts
    {
        QRectF kindIcon, name, alertIcon, agentIcon, stateIcon, stateLabel, bottom1, bottom2;
    };
    Parts parts() const;
    Look targetLook(DeviceState state) const;
    void refreshLook();
    // Reads the device's session, flags and the time from the controller.
    void readFloor();

    QPointer<FloorController> m_floor;
    Device m_device;
    std::optional<SessionRow> m_session;
    QDateTime m_now;
    bool m_agentConnected = false;
    QString m_healthAlert;

    qreal m_opacity = 1;
    std::optional<DeviceState> m_lookState;
    Look m_fromLook;
    QVariantAnimation m_lookAnim;
    QImage m_still;
    StillKey m_stillKey;
    bool m_stillValid = false;
    int m_stillRenders = 0;
    // The live lines as last painted.
    QString m_paintedClock, m_paintedAmount;
    BoxLayer m_boxLayer;
    // Shaped lines and icon glyphs, kept across repaints.
    struct TextCache;
    std::unique_ptr<TextCache> m_texts;
};
