#pragma once

#include "ui/buttons/tap_area.h"
#include "ui/kit/color_ref.h"

#include <functional>

// A flat button that is only its label (links under a form, "resend"): the
// text in a colour and weight, a faint tint of that colour on hover. Disabled
// (no action, or setEnabled(false)) it is muted and ignores taps.
class TextButton : public TapArea
{
    Q_OBJECT

public:
    TextButton(const QString &label, ColorRef color = &LauncherPalette::accent, int weight = 700, Action action = {},
               QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setAction(Action action) { setOnTap(std::move(action)); }
    void setTextSize(qreal size);
    // The label's colour now.
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    ColorRef m_color;
    int m_weight;
    qreal m_size = 13;
};
