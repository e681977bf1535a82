#pragma once

#include "features/dashboard/bars_painter.h"
#include "ui/kit/color_ref.h"

#include <QStringList>
#include <QWidget>

#include <optional>

// A small bar chart with a label under each bar: the bars' area (the given
// height, painted by BarsPainter), 6 px, then one equal cell per bar holding
// its label (muted, two lines at most). Bars and labels run from the left
// edge in both directions, so each label stands under its own bar. setData
// repaints only when the picture changes.
class MiniBars : public QWidget
{
    Q_OBJECT

public:
    static constexpr int labelGap = 6;

    MiniBars(const QList<double> &values, const QStringList &labels, int barsHeight, ColorRef color,
             BarsPainter::LabelFn labelFn = {}, QWidget *parent = nullptr);

    void setData(const QList<double> &values, const QStringList &labels, ColorRef color,
                 BarsPainter::LabelFn labelFn = {});

    const QList<double> &values() const { return m_values; }
    const QStringList &labels() const { return m_labels; }
    bool hasValueLabels() const { return bool(m_labelFn); }
    // The text above a bar of this value; empty without value labels.
    QString valueText(double value) const { return m_labelFn ? m_labelFn(value) : QString(); }
    int barsHeight() const { return m_barsHeight; }
    // The painter of the bars in the palette shown now.
    BarsPainter painter() const;
    // Where label i lies at the present width: centred under its bar, in
    // its cell or, when wider, over at most three cells.
    QRectF labelRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal labelsHeight(qreal width) const;
    qreal labelWidth(int i, qreal width) const;

    QList<double> m_values;
    QStringList m_labels;
    int m_barsHeight;
    ColorRef m_color;
    BarsPainter::LabelFn m_labelFn;
};
