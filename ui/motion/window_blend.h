#pragma once

#include <QImage>
#include <QWidget>

// Covers a window with the mix of two pictures of it while its theme changes:
// the frame that was on screen and the window drawn once in the new theme.
// Each step of the blend is one mix of the two, painted over everything
// beneath, which is not painted again until the cover goes.
class WindowBlend : public QWidget
{
    Q_OBJECT

public:
    // Covers root (a child of it, above its other children) showing from.
    WindowBlend(QWidget *root, QImage from, QImage to);

    // The mix at t (0: from, 1: to) from the next paint on.
    void setProgress(qreal t);
    qreal progress() const { return m_t; }

    // The window as it stands on screen: its backing store's pixels when it
    // has painted there, else the window drawn now.
    static QImage frameOnScreen(QWidget *root);
    // The window drawn now into an image of format at root's pixel ratio.
    static QImage render(QWidget *root, QImage::Format format);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_from;
    QImage m_to;
    QImage m_mixed;
    qreal m_t = 0;
};
