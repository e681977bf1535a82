#pragma once

#include "ui/buttons/tap_guard.h"
#include "ui/kit/color_ref.h"

#include <QWidget>

#include <functional>

// A round button that is only an icon in a colour, with a tooltip; a faint
// circle of that colour shows on hover. A tap runs the action.
class IconButton : public QWidget
{
    Q_OBJECT

public:
    IconButton(const QString &icon, ColorRef color, const QString &tooltip, std::function<void()> action,
               int size = 34, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QColor iconColor() const;
    // Each tap counts, also both halves of a double click (steppers); key
    // names what the element stands for, so that one built anew in its
    // place keeps counting (TapGuard).
    void setRepeatTaps(bool on, const QString &key = QString()) { m_tap.setRepeatTaps(on, key); }

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    ColorRef m_color;
    std::function<void()> m_action;
    int m_size;
    TapGuard m_tap;
    bool m_hovered = false;
};
