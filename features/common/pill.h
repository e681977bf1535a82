#pragma once

#include "ui/glass/box_layer.h"
#include "ui/kit/cached_picture.h"
#include "ui/kit/color_ref.h"

#include <QWidget>

class QPainter;

// A rounded label for states and counts: the colour at 14 % with a 35 %
// border and text in the colour, or solid (filled, text in onAccent).
class Pill : public QWidget
{
    Q_OBJECT

public:
    Pill(const QString &label, ColorRef color, const QString &icon = QString(), bool solid = false,
         QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setColor(ColorRef color);
    void setIcon(const QString &icon);
    void setSolid(bool solid);
    QString label() const { return m_label; }
    QString icon() const { return m_icon; }
    QColor color() const;
    bool isSolid() const { return m_solid; }

    // The size and the look of a pill, for lists that paint their rows.
    static QSize measure(const QString &label, const QString &icon = QString());
    static void paint(QPainter &p, const QRectF &rect, const QString &label, const QColor &color,
                      const QColor &onAccent, const QString &icon = QString(), bool solid = false,
                      Qt::LayoutDirection direction = Qt::RightToLeft);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The icon and the label inside the pill's rectangle.
    static void paintContent(QPainter &p, const QRectF &rect, const QString &label, const QColor &ink,
                             const QString &icon, Qt::LayoutDirection direction);

    QString m_label;
    ColorRef m_color;
    QString m_icon;
    bool m_solid;
    // The box as last drawn: size, fill and border colours.
    struct BoxKey
    {
        QSize size;
        QRgb fill = 0;
        QRgb line = 0;
        bool operator==(const BoxKey &) const = default;
    };
    CachedPicture<BoxKey> m_box;
    BoxLayer m_layer;
};
