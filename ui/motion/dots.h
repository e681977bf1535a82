#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QPainter;
class QWidget;

// The busy indicator: three dots that bounce one after another, repeating
// every 900 ms for as long as the object lives. Painted by its owner.
class Dots : public QObject
{
    Q_OBJECT

public:
    static constexpr int periodMs = 900;
    static constexpr qreal dotSize = 9;
    static constexpr qreal dotSpace = 3.5;

    explicit Dots(QWidget *owner);

    // Width and height the three dots take at rest (the bounce rises above).
    static QSizeF size();
    // Paints the dots centred on center; i = 0 is at the start edge.
    void paint(QPainter &p, const QPointF &center, const QColor &color, Qt::LayoutDirection dir) const;
    // The cycle position 0..1.
    qreal phase() const { return m_t; }
    void setPhase(qreal t) { m_t = t; }

private:
    QPointer<QWidget> m_owner;
    QVariantAnimation m_anim;
    qreal m_t = 0;
};
