#pragma once

#include "ui/buttons/tap_area.h"

// A square icon button of the floor view's toolbars and steppers (40 x 40)
// with a tooltip. Without an action it is disabled: its icon is the text
// colour at 32 %. Active, it is filled with the accent, glows in it and shows
// its icon in the on-accent colour; otherwise it is clear with the icon in the
// text colour. Hovering tints it with the accent.
class IsoToolButton : public TapArea
{
    Q_OBJECT

public:
    static constexpr int side = 40;

    IsoToolButton(const QString &icon, const QString &tooltip, Action onTap, bool active = false,
                  QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    void setActive(bool active);
    // The tooltip, the action (none disables) and the active look at once.
    void set(const QString &icon, const QString &tooltip, Action onTap, bool active);

    QString icon() const { return m_icon; }
    bool isActive() const { return m_active; }
    // The icon's colour as painted now.
    QColor iconColor() const;

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    bool m_active;
};
