#pragma once

// A timing curve: a cubic Bézier from (0, 0) to (1, 1) through two control
// points, or the identity. Values may leave 0..1 in between (overshoot).
class Curve
{
public:
    constexpr Curve() = default;
    constexpr Curve(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2), m_linear(false) {}

    // The curve's value at t (t clamped to 0..1).
    double transform(double t) const;

    static constexpr Curve linear() { return Curve(); }
    static constexpr Curve easeIn() { return Curve(0.42, 0.0, 1.0, 1.0); }
    static constexpr Curve easeOut() { return Curve(0.0, 0.0, 0.58, 1.0); }
    static constexpr Curve easeInOut() { return Curve(0.42, 0.0, 0.58, 1.0); }
    static constexpr Curve easeOutCubic() { return Curve(0.215, 0.61, 0.355, 1.0); }
    static constexpr Curve easeInOutCubic() { return Curve(0.645, 0.045, 0.355, 1.0); }
    static constexpr Curve easeOutBack() { return Curve(0.175, 0.885, 0.32, 1.275); }

private:
    double m_x1 = 0, m_y1 = 0, m_x2 = 1, m_y2 = 1;
    bool m_linear = true;
};
