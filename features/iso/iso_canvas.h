#pragma once

#include "core/launcher_palette.h"

#include <QImage>
#include <QWidget>

class IsoFloorView;

// The painted hall of the floor view: the backdrop, then one frame of the
// isometric painter. It takes every pointer press, move, release and wheel
// turn over its area and the keys while it has the focus, and hands them to
// its view.
class IsoCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit IsoCanvas(IsoFloorView &view, QWidget *parent = nullptr);

    // How many frames were painted (tests, benchmarks).
    int frames() const { return m_frames; }
    // What a new frame of the hall repaints: all of it but the inside of the
    // panels standing over it, which are opaque there and keep their pixels.
    QRegion hallRegion() const;
    void updateHall();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The radial backdrop, kept for its size and palette.
    const QImage &backdrop(const LauncherPalette &palette);

    IsoFloorView &m_view;
    QImage m_backdrop;
    PalettePtr m_backdropPalette;
    int m_frames = 0;
    // A frame failed already (logged once).
    bool m_failed = false;
};
