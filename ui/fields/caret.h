#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QPainter;
class QWidget;

// The blinking bar of an empty active code cell: 2 × 26 px, corner radius 2,
// its opacity running 0 -> 1 -> 0, 800 ms each way, for as long as it lives.
class Caret : public QObject
{
    Q_OBJECT

public:
    static constexpr int halfPeriodMs = 800;

    explicit Caret(QWidget *owner);

    qreal opacity() const { return m_opacity; }
    void paint(QPainter &p, const QPointF &center, const QColor &color) const;

private:
    QPointer<QWidget> m_owner;
    QVariantAnimation m_anim;
    qreal m_opacity = 0;
};
