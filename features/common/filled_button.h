#pragma once

#include "features/common/dialog_button_style.h"
#include "ui/buttons/tap_area.h"
#include "ui/kit/app_text_style.h"

#include <functional>

// A filled button drawn by a DialogButtonStyle, with a label in its own text
// style. The style is asked for at paint time, so colours may follow the
// palette. While disabled it takes the toolkit's disabled colours. It takes
// the focus; Space holds it down and taps on release, the arrow keys move
// the focus on, as the toolkit's buttons do.
class FilledButton : public TapArea
{
    Q_OBJECT

public:
    using StyleSource = std::function<DialogButtonStyle()>;

    FilledButton(const QString &label, const AppTextStyle &textStyle, StyleSource style, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    // The state layer now: the foreground's opacity over the fill (0 at rest).
    qreal overlayOpacity() const;
    DialogButtonStyle buttonStyle() const { return m_style(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_label;
    AppTextStyle m_textStyle;
    StyleSource m_style;
};
