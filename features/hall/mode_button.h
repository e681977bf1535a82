#pragma once

#include "ui/buttons/tap_guard.h"

#include <QWidget>

#include <functional>

// A view button of the floor page's toolbar: a small rounded box with an
// icon and a label. Selected, it is filled with accent at 20 % and drawn and
// outlined in accent; otherwise it has a border outline, the icon muted and
// the label in text. A tap runs the action.
class ModeButton : public QWidget
{
    Q_OBJECT

public:
    ModeButton(const QString &icon, const QString &label, bool selected, std::function<void()> onTap,
               QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void tap();

    QString m_icon;
    QString m_label;
    bool m_selected;
    std::function<void()> m_onTap;
    TapGuard m_tap;
    bool m_hovered = false;
};
