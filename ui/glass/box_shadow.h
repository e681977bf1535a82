#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

// One soft shadow of a box: colour, offset, blur radius and spread.
struct BoxShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spread = 0;

    friend bool operator==(const BoxShadow &a, const BoxShadow &b)
    {
        return a.color == b.color && a.offset == b.offset && a.blurRadius == b.blurRadius && a.spread == b.spread;
    }
};

using BoxShadows = QList<BoxShadow>;
