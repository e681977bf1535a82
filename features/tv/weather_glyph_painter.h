#pragma once

#include "tavrin_lan/weather_info.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QPainter;

// The animated glyph of the weather card: sun or moon, clouds, rain, snow,
// fog or a thunder bolt by the weather's kind and day flag, moving with t.
class WeatherGlyphPainter
{
public:
    WxKind kind = WxKind::clear;
    bool day = true;
    double t = 0;

    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const WeatherGlyphPainter &old) const
    {
        return old.kind != kind || old.day != day || old.t != t;
    }

private:
    void cloud(QPainter &p, const QPointF &at, double w, const QColor &color,
               std::optional<QColor> shade = std::nullopt) const;
    void sun(QPainter &p, const QPointF &o, double r) const;
    void moon(QPainter &p, const QPointF &o, double r) const;
    void drops(QPainter &p, const QPointF &c, double a, int n, const QColor &color, double speed,
               double yTop = 0.2) const;
};
