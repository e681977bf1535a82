#pragma once

#include "ui/buttons/tap_guard.h"
#include "ui/kit/color_ref.h"

#include <QWidget>

#include <functional>

class AnimatedValue;

// A flat button that is only its label (links under a form, "resend"): the
// text in a colour and weight, a faint tint of that colour on hover. Disabled
// (no action, or setEnabled(false)) it is muted and ignores taps.
class TextButton : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    TextButton(const QString &label, ColorRef color = &LauncherPalette::accent, int weight = 700, Action action = {},
               QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setAction(Action action);
    void setTextSize(qreal size);
    // Taps run the action: enabled and with an action.
    bool isTappable() const { return isEnabled() && bool(m_action); }
    // The label's colour now.
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshCursor();
    void trigger();

    QString m_label;
    ColorRef m_color;
    int m_weight;
    qreal m_size = 13;
    Action m_action;
    TapGuard m_tap;
    AnimatedValue *m_hover;
};
