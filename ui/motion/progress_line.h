#pragma once

#include <QWidget>

class AnimatedValue;

// A thin progress bar with rounded ends: the track in the border colour, the
// bar in the accent. A new value glides there over glideMs (0: at once).
class ProgressLine : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressLine(int height = 8, int glideMs = 0, QWidget *parent = nullptr);

    // 0..1.
    void setValue(qreal value);
    qreal value() const;
    // The value drawn now.
    qreal shownValue() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_height;
    AnimatedValue *m_value;
};
