#pragma once

#include "core/launcher_palette.h"

#include <QImage>
#include <QWidget>

// The neon field as a widget of its own. Its picture is made once per palette
// object and size; a theme blend makes a new one on every step.
class NeonField : public QWidget
{
    Q_OBJECT

public:
    explicit NeonField(QWidget *parent = nullptr);

    // Pictures made so far (for tests).
    int renderCount() const { return m_renders; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_picture;
    PalettePtr m_pictured;
    int m_renders = 0;
};
