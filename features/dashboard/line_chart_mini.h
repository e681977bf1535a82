#pragma once

#include "features/dashboard/line_series.h"
#include "features/dashboard/lines_painter.h"
#include "ui/kit/cached_picture.h"

#include <QWidget>

#include <optional>

// A small line chart of one or more series: the drawing area (120 px unless
// told, painted by LinesPainter), then 8 px below a wrapping legend of one
// item per series: its colour, its name and its last present value with the
// unit ("—" without one). Without a maximum the top line is the largest
// present value rounded up by niceChartMax; without a formatter values are
// shown as whole numbers. setData repaints only when the picture changes.
class LineChartMini : public QWidget
{
    Q_OBJECT

public:
    using Format = LinesPainter::Format;

    static constexpr int legendGap = 8;

    LineChartMini(const QList<LineSeries> &series, std::optional<double> maximum = std::nullopt,
                  Format format = {}, int chartHeight = 120, QWidget *parent = nullptr);

    void setData(const QList<LineSeries> &series, std::optional<double> maximum = std::nullopt, Format format = {});

    const QList<LineSeries> &series() const { return m_series; }
    // The top line: the given maximum, else niceChartMax of the largest
    // present value (from 0).
    double maximum() const;
    static double autoMaximum(const QList<LineSeries> &series);
    // The value rounded to a whole number (halves away from zero), Persian digits.
    static QString defaultFormat(double value);
    // The legend's value of a series: its last present value through the
    // formatter and the unit, or «—».
    QString legendValue(int i) const;
    // The painter of the drawing area in the palette shown now.
    LinesPainter painter() const;
    int chartHeight() const { return m_chartHeight; }
    // Where legend item i lies at the present width.
    QRectF legendRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Format formatter() const;
    // The legend items' rectangles when laid out in width, and their height.
    QList<QRectF> placeLegend(qreal width, qreal *height) const;

    void draw(QPainter &p);

    QList<LineSeries> m_series;
    std::optional<double> m_maximum;
    Format m_format;
    int m_chartHeight;
    // The picture is drawn again only for new data, size or palette.
    struct PictureKey
    {
        PalettePtr palette;
        quint64 version = 0;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        bool operator==(const PictureKey &) const = default;
    };
    quint64 m_version = 0;
    CachedPicture<PictureKey> m_picture;
};
