#pragma once

#include <QWidget>

class AnimatedValue;

// A thin determinate progress bar: an accent bar with rounded ends over a
// border-coloured track. A new value glides there over the glide time (0:
// at once).
class ProgressBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 8;

    explicit ProgressBar(int glideMs = 0, QWidget *parent = nullptr);

    // 0..1; values outside are clamped.
    void setValue(qreal value);
    qreal value() const;
    // The value drawn now (mid-glide while gliding).
    qreal shownValue() const;

    QSize sizeHint() const override { return {200, barHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AnimatedValue *m_value;
};
