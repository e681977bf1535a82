#pragma once

#include "ui/buttons/tap_area.h"

// A chip of the floor view's panels, without a check mark. Selected, it is
// filled and outlined with the accent, its label and icon in the on-accent
// colour. At rest a choice chip lies on the tile fill with an outline of the
// text colour at 18 %; the edit switch lies on the selected fill with the
// accent outline at 60 % and an accent icon.
class IsoChip : public TapArea
{
    Q_OBJECT

public:
    enum class Look { choice, editSwitch };

    IsoChip(const QString &label, bool selected, Action onTap, Look look = Look::choice, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setIcon(const QString &icon);
    void setSelected(bool selected);

    QString label() const { return m_label; }
    QString icon() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    QColor fillColor() const;
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_icon;
    bool m_selected;
    Look m_look;
};
