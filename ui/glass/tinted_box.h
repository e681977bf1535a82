#pragma once

#include "ui/kit/color_ref.h"

#include <QWidget>

class QHBoxLayout;

// A rounded box tinted with a colour (12 % fill, 30 % outline) holding a row
// of content: the balance box, notices.
class TintedBox : public QWidget
{
    Q_OBJECT

public:
    explicit TintedBox(ColorRef color, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return m_row; }
    void setColor(ColorRef color);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorRef m_color;
    QHBoxLayout *m_row;
};
