#pragma once

#include "ui/buttons/tap_area.h"

#include <functional>

// A view button of the floor page's toolbar: a small rounded box with an
// icon and a label. Selected, it is filled with accent at 20 % and drawn and
// outlined in accent; otherwise it has a border outline, the icon muted and
// the label in text. A tap runs the action.
class ModeButton : public TapArea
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

private:
    QString m_icon;
    QString m_label;
    bool m_selected;
};
