// Weather and light over a city scene: fog, birds, cloud shadows, rain with
// lightning, snow. A pure function of the view size, the environment and t.
#include "features/iso/paint/iso_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Rounds down instead of cutting towards zero, so the result stays in 0..1 for negative input too:
// frac(-0.25) is 0.75.
double frac(double v)
{
    return v - std::floor(v);
}

// std::fmod keeps the sign of v, so a negative remainder is lifted by m: posMod(-3, 10) gives 7. m
// must be above zero.
double posMod(double v, double m)
{
    const double r = std::fmod(v, m);
    return r < 0 ? r + m : r;
}

QColor alpha(const QColor &c, double a)
{
    return IsoDraw::withAlpha(c, a);
}

} // namespace

// Paints back to front: fog, birds, cloud shadows, then rain or snow, so each lies over the ones
// before it. Nothing moves by stored state; each position is worked out afresh from t and the
// index i, so the same t gives the same picture.
void IsoPainter::drawWeather(QPainter &p, const QSizeF &size, double t)
{
    if (!m_in.env || !m_in.scene || !m_in.scene->city)
        return;
    const IsoEnv &env = *m_in.env;
    const double W = size.width(), H = size.height();
    const double lw = m_ctx.pixelMode ? m_ctx.pixelLine * m_in.zoom : 1.5;
    p.save();
    IsoDraw::newPaint(p, m_ctx);
    if (env.sky == Sky::fog)
        p.fillRect(QRectF(0, 0, W, H), alpha(QColor::fromRgba(0xFFCBD5E1), 0.16 + 0.05 * std::sin(0.4 * t)));
    if (!m_ctx.pixelMode && env.daylight > 0.55 && (env.sky == Sky::clear || env.sky == Sky::cloudy)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(QColor::fromRgba(0xFF111827), 0.55), 1.7, Qt::SolidLine, Qt::RoundCap));
        // Each bird crosses in 62.5 units of t (1 / 0.016). The path runs 40 past both edges, more
        // than the sideways offset (up to 20) plus a wing (9), so the jump back to the start
        // happens out of view.
        for (int i = 0; i < 5; ++i) {
            const double h = 0.016 * t + 0.2 + 0.035 * i;
            const double x = frac(h) * (W + 80) - 40 + 20 * std::sin(2.1 * i);
            const double y = 18 * std::sin(5 * frac(h) + i) + 0.16 * H + 14 * i + (i % 2 ? 22 : 0);
            const double f = 5 * std::sin(1.3 * i + 7 * t);
            QPainterPath path;
            path.moveTo(x - 9, y - f);
            path.quadTo(x - 4, y - 3 - f / 2, x, y);
            path.quadTo(x + 4, y - 3 - f / 2, x + 9, y - f);
            p.drawPath(path);
        }
    }
    if (env.sky != Sky::clear) {
        const int n = env.sky == Sky::cloudy ? 4 : 6;
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::black, 0.07 + 0.04 * env.cloud));
        for (int i = 0; i < n; ++i) {
            const double u = 0.37 * i + (0.006 + 0.002 * i) * t;
            // The centre runs from -0.3 W to 1.3 W. The widest shadow (i = 5) is 0.59 W, half of
            // it 0.295 W, so every shadow has left the view before it wraps.
            const double cx = frac(u) * 1.6 * W - 0.3 * W;
            const double cy = (0.7 * frac(0.61 * i) + 0.15) * H;
            const double w = (0.34 + 0.05 * i) * W, h = 0.18 * H;
            p.drawEllipse(QPointF(cx, cy), w / 2, h / 2);
        }
    }
    if (env.sky == Sky::rain || env.sky == Sky::storm) {
        const int n = static_cast<int>(std::lround(240 * env.rain + 90));
        const double L = 7 * lw;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(QColor::fromRgba(0xFFDBEAFE), env.daylight < 0.35 ? 0.75 : 0.8), lw));
        const double span = W + 0.3 * H;
        QVector<QLineF> lines;
        lines.reserve(n);
        for (int i = 0; i < n; ++i) {
            // Wrapping over H + L and then taking L off lets a drop start fully above the view and
            // leave fully below it.
            const double y = posMod(frac(0.6180339 * i) * H + (520 + 70 * (i % 5)) * t, H + L) - L;
            // Moving x back by 0.3 of y makes the drop travel along the slant of its own line,
            // which also leans 0.3 to the left per unit down.
            const double x = posMod(frac(0.7548776 * i) * span - 0.3 * y + 2 * (W + H), span);
            lines.append(QLineF(x, y, x - 0.3 * L, y + L));
        }
        p.drawLines(lines);
        if (env.sky == Sky::storm) {
            // The product of two sines with unrelated periods peaks rarely and unevenly. Only the
            // part above 0.93 shows, fading in from nothing to 0.26: v = 0.965 gives 0.13.
            const double v = std::sin(0.37 * t) * std::sin(1.3 * t + 1);
            if (v > 0.93)
                p.fillRect(QRectF(0, 0, W, H), alpha(Qt::white, (v - 0.93) / 0.07 * 0.26));
        }
    }
    if (env.sky == Sky::snow) {
        const int n = static_cast<int>(std::lround(130 * env.rain + 50));
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::white, 0.85));
        for (int i = 0; i < n; ++i) {
            const double y = posMod(frac(0.6180339 * i) * H + (45 + 14 * (i % 4)) * t, H);
            const double x = posMod(frac(0.7548776 * i) * W + 14 * std::sin(i + 0.8 * t) + W, W);
            const double side = i % 3 == 0 ? 2 * lw : lw;
            p.drawRect(QRectF(x, y, side, side));
        }
    }
    p.restore();
}
