#pragma once

#include "core/launcher_palette.h"
#include "core/models.h"
#include "ui/buttons/tap_area.h"
#include "ui/glass/box_layer.h"
#include "ui/glass/box_shadow.h"
#include "ui/kit/picture_slots.h"

#include <QDateTime>
#include <QImage>

#include <array>
#include <functional>
#include <optional>

// One running session on the dashboard (300 px wide): the device's state tile,
// its name over the customer (or the tariff), and the clock over the amount.
// The clock counts down to a limit and, without one or past it, shows the
// played time. A tap calls the tap action.
//
// It looks like a glass panel without blur (the panel colour fading along the
// diagonal) with a border in the state colour at 55 %, painted from one kept
// picture. Its drop shadow, the glass panel's, is painted by the widget the
// cards lie on (shadowOf), all cards' shadows in one kept picture, so that
// the twelve cards of the dashboard repaint within a frame. During a theme
// blend it mixes its pictures of the blend's two ends.
class SessionCard : public TapArea
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 300;
    static constexpr qreal radius = 20;

    SessionCard(const QString &deviceName, const SessionRow &session, const QDateTime &now,
                std::optional<Device> device, QWidget *parent = nullptr);
    ~SessionCard() override;

    void set(const QString &deviceName, const SessionRow &session, const QDateTime &now,
             std::optional<Device> device);

    // What the card shows now.
    DeviceState state() const;
    QString deviceName() const { return m_name; }
    QString subtitle() const;
    QString clockText() const;
    QString amountText() const;
    const SessionRow &session() const { return m_session; }
    // The border's colour now.
    QColor borderColor() const;
    // The glass panel's drop shadow in a palette.
    static BoxShadow shadowOf(const LauncherPalette &palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What a kept picture shows.
    struct Key
    {
        PalettePtr palette;
        QSize size;
        qreal dpr = 0;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        DeviceState state = DeviceState::busy;
        QString name, subtitle, clock, amount;
        bool operator==(const Key &) const = default;
    };
    // The card drawn in a palette, kept for the last few palettes.
    const QImage &pictureFor(const PalettePtr &palette, qreal dpr);
    void render(QImage &image, const Key &key);

    QString m_name;
    SessionRow m_session;
    QDateTime m_now;
    std::optional<Device> m_device;

    PictureSlots<Key> m_pictures;
    QImage m_mixed;
    BoxLayer m_box;
};
