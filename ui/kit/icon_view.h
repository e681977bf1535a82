#pragma once

#include "ui/kit/color_ref.h"

#include <QWidget>

// One icon of the icon font, square, in a colour that follows the palette.
class IconView : public QWidget
{
    Q_OBJECT

public:
    IconView(const QString &icon, qreal size, ColorRef color, QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    void setColor(ColorRef color);
    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    qreal m_size;
    ColorRef m_color;
};
