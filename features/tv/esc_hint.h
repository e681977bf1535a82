#pragma once

#include <QTimer>
#include <QWidget>

class AnimatedValue;

// The small "press Esc" pill over the in-window TV board: white text on
// black at 70 %, ignoring the pointer. Five seconds after it appears it
// fades out over 600 ms.
class EscHint : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShowMs = 5000;
    static constexpr int kFadeMs = 600;

    explicit EscHint(QWidget *parent = nullptr);

    bool isHintVisible() const { return m_visible; }
    // The pill's opacity now.
    qreal opacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_visible = true;
    QTimer m_timer;
    AnimatedValue *m_opacity;
};
