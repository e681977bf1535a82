#pragma once

#include <QWidget>

// The glows of the device tiles of one parent, painted beneath all of them: a
// tile's glow reaches past its own rectangle, where only its parent paints. It
// covers the parent, lies under its other children and takes no input.
class TileGlows : public QWidget
{
    Q_OBJECT

public:
    // The underlay of parent, made on first use.
    static TileGlows *of(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TileGlows(QWidget *parent);
};
