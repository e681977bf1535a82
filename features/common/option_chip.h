#pragma once

#include "ui/buttons/tap_area.h"
#include "ui/glass/box_layer.h"
#include "ui/kit/color_ref.h"
#include "ui/kit/picture_slots.h"

#include <functional>
#include <optional>

// The choice chip of forms and pickers, without a check mark. Selected, it
// is filled and outlined in its colour (accent unless given) with the label
// in onAccent; otherwise it lies on panel with a border outline and the label
// in text. Every tap runs the action, also on the selected chip: a chip never
// deselects itself. A disabled chip shows icon and label muted and ignores
// taps.
class OptionChip : public TapArea
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 36;

    OptionChip(const QString &label, bool selected, std::function<void()> onTap,
               std::optional<ColorRef> color = std::nullopt, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setSelected(bool selected);
    // An icon before the label, in iconColor while not selected.
    void setIcon(const QString &icon, ColorRef iconColor = &LauncherPalette::accent);
    // The outline of the unselected chip (border unless given).
    void setBorderColor(std::optional<ColorRef> color);

    QString label() const { return m_label; }
    QString icon() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    // The colours painted now.
    QColor fillColor() const;
    QColor outlineColor() const;
    QColor labelColor() const;
    QColor iconColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_label;
    bool m_selected;
    std::optional<ColorRef> m_color;
    QString m_icon;
    ColorRef m_iconColor = &LauncherPalette::accent;
    std::optional<ColorRef> m_border;
    // The focus came from the keyboard: the ring shows.
    bool m_keyFocus = false;
    // The box (fill and outline) kept per size and colours: a hover or a
    // selection flips between kept pictures.
    struct BoxKey
    {
        QSize size;
        QRgb fill = 0;
        QRgb line = 0;
        bool ring = false;
        bool operator==(const BoxKey &) const = default;
    };
    PictureSlots<BoxKey> m_box;
    BoxLayer m_layer;
};

// The form helper of the management and commerce pages: a new chip.
OptionChip *optionChip(const QString &label, bool selected, std::function<void()> onTap,
                       std::optional<ColorRef> color = std::nullopt, QWidget *parent = nullptr);
