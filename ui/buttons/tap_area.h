#pragma once

#include "ui/buttons/tap_guard.h"
#include "ui/motion/curve.h"

#include <QWidget>

#include <functional>

class AnimatedValue;

// The base of the clickable elements: a painted widget that acts when tapped
// (a left press on it and the release on it; a double click is one tap, see
// TapGuard, unless repeat taps are set; a leave ends the tap under way). It
// keeps, for the element's paint, the hover flag and the pressed flag (a tap
// under way that a release here would complete), shows the hand while it
// takes taps, and where the element asks for it taps on Space, Return and
// Enter. The action runs through a copy and nothing escapes it: it may
// rebuild the owner and delete the element. Disabled, the element is neither
// hovered nor pressed, shows the arrow and takes no taps. Elements derive
// from it and keep only their painting and their own state.
class TapArea : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit TapArea(Action onTap = {}, QWidget *parent = nullptr);

    void setOnTap(Action onTap);
    bool hasOnTap() const { return bool(m_onTap); }
    // Each tap counts, also both halves of a double click (steppers); key
    // names what the element stands for, so that one built anew in its
    // place keeps counting (TapGuard).
    void setRepeatTaps(bool on, const QString &key = QString()) { m_tap.setRepeatTaps(on, key); }
    bool isHovered() const { return m_hovered; }
    // The hover look, 0..1: animated where the element set a motion, else
    // the flag.
    qreal hoverLook() const;
    bool isPressed() const { return m_pressed; }
    // Taps act: enabled, and the element takes them now (takesTaps).
    bool isTappable() const { return isEnabled() && takesTaps(); }
    // Runs the action as a tap does; nothing unless tappable.
    void tap();

protected:
    // Whether the element takes taps besides being enabled: unless it needs
    // an action and has none; elements add their own (not while busy).
    virtual bool takesTaps() const { return !m_actionRequired || hasOnTap(); }
    // Without an action the element takes no taps (and shows the arrow).
    void setActionRequired(bool required);
    // takesTaps may have changed: the cursor, the press and the paint follow.
    void refreshTappable();
    // Where a release completes a tap: the element's rectangle.
    virtual bool isTarget(const QPointF &at) const;
    // A tap released at `at`: tap() unless the element reads where.
    virtual void tapAt(const QPointF &at);
    // The hover look moves between 0 and 1 over ms along curve.
    void setHoverMotion(int ms, Curve curve);
    // The flags changed; the default repaints.
    virtual void hoverChanged(bool hovered);
    virtual void pressedChanged(bool pressed);
    // The pressed look for input the base does not handle (a held key).
    void setPressed(bool pressed);
    // Space, Return and Enter tap (the element sets its focus policy).
    void setKeyTaps(bool on) { m_keyTaps = on; }
    // The cursor while the element takes taps (the hand unless set).
    void setTapCursor(Qt::CursorShape shape);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    Action m_onTap;
    TapGuard m_tap;
    bool m_pointerIn = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyTaps = false;
    bool m_actionRequired = false;
    AnimatedValue *m_hoverMotion = nullptr;
    Qt::CursorShape m_cursor = Qt::PointingHandCursor;
};
