#pragma once

#include "ui/buttons/tap_area.h"

#include <functional>

class AnimatedValue;
class QKeyEvent;

// The box in which the admin hot key is pressed: a tap gives it the
// keyboard focus, and while it has it every key event goes to the owner's
// handler and no further (no shortcut, no focus move, no other control sees
// it). Its border turns to the accent colour and thickens with the focus,
// over 160 ms. It shows the text the owner sets, left to right.
class HotkeyRecorder : public TapArea
{
    Q_OBJECT

public:
    static constexpr int boxHeight = 52;
    static constexpr int focusMs = 160;

    explicit HotkeyRecorder(std::function<void(QKeyEvent *)> onKey, QWidget *parent = nullptr);

    // The shown text; bold for a recorded combination.
    void setText(const QString &text, bool bold);
    QString text() const { return m_text; }
    // The focused look now, 0..1.
    qreal focusLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void focusChanged(bool focused);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void(QKeyEvent *)> m_onKey;
    QString m_text;
    bool m_bold = false;
    AnimatedValue *m_focus;
};
