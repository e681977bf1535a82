#pragma once

#include "ui/buttons/tap_area.h"
#include "ui/glass/box_layer.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/picture_slots.h"

#include <functional>

class AnimatedValue;
class Dots;
class LayerEffect;

// The filled accent button of a form's or card's main action. Without an
// action it is disabled (half opacity); while busy it shows bouncing dots and
// ignores taps. It reports only through its action.
class PrimaryButton : public TapArea
{
    Q_OBJECT

public:
    explicit PrimaryButton(const QString &label, Action action = {}, int height = 48, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setAction(Action action);
    void setBusy(bool busy);
    // An icon name shown before the label; empty for none.
    void setIcon(const QString &icon);
    void setButtonHeight(int height);

    QString label() const { return m_label; }
    bool isBusy() const { return m_busy; }
    bool hasAction() const { return hasOnTap(); }
    // The animated look, for tests: scale, opacity, hover glow 0..1.
    qreal lookScale() const;
    qreal lookOpacity() const;
    qreal lookGlow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Not while busy.
    bool takesTaps() const override { return TapArea::takesTaps() && !m_busy; }
    void hoverChanged(bool hovered) override;
    void pressedChanged(bool pressed) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void updateEffect();
    // throughEffect: painted by the layer effect, which may reach outside
    // the button (the glow); otherwise only the box and its content.
    void paintContent(QPainter &p, bool throughEffect);
    // Where the button's painting can be seen: inside every ancestor, in its
    // own coordinates.
    QRect seenArea() const;
    // The largest hover scale at which the box stays inside seenArea.
    qreal roomScale() const;
    // The glow under the box, faded out before the edges of what is seen.
    void paintGlow(QPainter &p);
    void paintLabel(QPainter &p, const QRectF &box, qreal opacity, qreal scale);
    void paintBusy(QPainter &p, const QRectF &box, qreal opacity, qreal scale);

    QString m_label;
    QString m_icon;
    int m_height;
    bool m_busy = false;
    LayerEffect *m_effect;
    AnimatedValue *m_scale;
    AnimatedValue *m_opacity;
    AnimatedValue *m_glow;
    AnimatedValue *m_busyMix;   // 0 label, 1 dots
    Dots *m_dots = nullptr;
    // The filled box as last drawn: size and the two accent colours.
    struct BoxKey
    {
        QSize size;
        QRgb accent = 0;
        QRgb accentDeep = 0;
        bool operator==(const BoxKey &) const = default;
    };
    using BoxPicture = CachedPicture<BoxKey>;
    BoxPicture m_box;
    BoxLayer m_layer;
    // The glow as last drawn: over area (button coordinates), seen within seen.
    struct GlowKey
    {
        QSize size;
        QRect area;
        QRect seen;
        qreal glow = 0;
        QRgb accent = 0;
        bool operator==(const GlowKey &) const = default;
    };
    PictureSlots<GlowKey, 2> m_glowPictures;
};
