#pragma once

#include "ui/buttons/tap_area.h"
#include "ui/kit/color_ref.h"

#include <functional>

// A round button that is only an icon in a colour, with a tooltip; a faint
// circle of that colour shows on hover. A tap runs the action.
class IconButton : public TapArea
{
    Q_OBJECT

public:
    IconButton(const QString &icon, ColorRef color, const QString &tooltip, std::function<void()> action,
               int size = 34, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QColor iconColor() const;

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    ColorRef m_color;
    int m_size;
};
