#pragma once

#include "ui/kit/color_ref.h"

#include <QWidget>

#include <optional>

// A percentage on a 74 px ring, the figure in the middle ("—" without one)
// and the label 6 px below. The ring is filled to the value, clamped to
// 0..100 %; the figure is not clamped.
class RingGauge : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 74;

    RingGauge(std::optional<double> value, const QString &label, ColorRef color, QWidget *parent = nullptr);

    void setValue(std::optional<double> value);
    void setLabel(const QString &label);
    void setColor(ColorRef color);

    std::optional<double> value() const { return m_value; }
    QString label() const { return m_label; }
    // The ring's share: value / 100 clamped to 0..1, 0 without a value.
    static double fraction(std::optional<double> value);
    // «۳۸٪» for 37.5, «—» without a value.
    static QString valueText(std::optional<double> value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<double> m_value;
    QString m_label;
    ColorRef m_color;
};
