#pragma once

#include "ui/kit/color_ref.h"

#include <QVariantAnimation>
#include <QWidget>

// The indeterminate circular progress indicator: an arc that turns and
// grows and shrinks while it is shown.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int periodMs = 1400;

    explicit Spinner(int size = 26, qreal stroke = 3, ColorRef color = &LauncherPalette::accent,
                     QWidget *parent = nullptr);

    qreal stroke() const { return m_stroke; }
    bool isSpinning() const { return m_anim.state() == QAbstractAnimation::Running; }
    // The turn 0..1 of one period, for tests and pictures.
    void setPhase(qreal t);
    // Start angle and sweep (degrees, counter-clockwise) at phase t.
    static std::pair<qreal, qreal> arcAt(qreal t);

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_stroke;
    ColorRef m_color;
    qreal m_t = 0;
    QVariantAnimation m_anim;
};
