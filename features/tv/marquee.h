#pragma once

#include "ui/kit/app_text_style.h"

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

// One line of text crossing its box from the left edge to the right at
// 90 px a second (at least 12 s and at most 240 s a crossing), faded out at
// both ends. The text is laid out and rasterised once per text, style and
// pixel ratio; a frame only moves that picture.
class Marquee : public QWidget
{
    Q_OBJECT

public:
    static constexpr double pixelsPerSecond = 90;
    static constexpr double minSeconds = 12;
    static constexpr double maxSeconds = 240;

    explicit Marquee(QWidget *parent = nullptr);

    void setText(const QString &text, const AppTextStyle &style);
    const QString &text() const { return m_text; }
    // The text's width as one right-to-left line.
    qreal textWidth() const { return m_textWidth; }
    // The seconds of one crossing for the text and the present width.
    int durationMs() const { return m_anim.duration(); }
    // Where the text's left edge is at animation value v (0..1).
    qreal offsetAt(double v) const;
    // Stops or restarts the crossing (benchmarks drive frames by hand).
    void setRunning(bool running);
    void setValue(double v);
    // How often the text was laid out (tests, benchmarks).
    int layouts() const { return m_layouts; }

    // One frame into p (the widget's own paint does the same).
    void paintFrame(QPainter &p);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    void fitDuration();

    QString m_text;
    AppTextStyle m_style;
    QImage m_line;    // the text, rasterised once
    QImage m_frame;   // the frame buffer that takes the faded ends
    qreal m_textWidth = 0;
    qreal m_lineDpr = 0;
    QVariantAnimation m_anim;
    double m_value = 0;
    bool m_running = true;
    int m_layouts = 0;
};
