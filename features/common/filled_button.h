#pragma once

#include "features/common/dialog_button_style.h"
#include "ui/buttons/tap_guard.h"
#include "ui/kit/app_text_style.h"

#include <QAbstractButton>

#include <functional>

// A filled button drawn by a DialogButtonStyle, with a label in its own text
// style. The style is asked for at paint time, so colours may follow the
// palette. While disabled it takes the toolkit's disabled colours.
class FilledButton : public QAbstractButton
{
    Q_OBJECT

public:
    using StyleSource = std::function<DialogButtonStyle()>;

    FilledButton(const QString &label, const AppTextStyle &textStyle, StyleSource style, QWidget *parent = nullptr);

    // The state layer now: the foreground's opacity over the fill (0 at rest).
    qreal overlayOpacity() const;
    DialogButtonStyle buttonStyle() const { return m_style(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AppTextStyle m_textStyle;
    StyleSource m_style;
    bool m_hovered = false;
    TapGuard m_tap;
};
