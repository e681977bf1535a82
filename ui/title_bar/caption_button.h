#pragma once

#include "ui/buttons/tap_area.h"

#include <QVariantAnimation>

#include <functional>

// One button of the title bar: 48 × 44, an icon centred on a background that
// fades in on hover (panelStrong, or red for the close button) over 140 ms.
// Icon and tooltip are read when painted and shown, so they can follow the
// palette.
class CaptionButton : public TapArea
{
    Q_OBJECT

public:
    using Text = std::function<QString()>;

    static constexpr int buttonWidth = 48;
    static constexpr int buttonHeight = 44;
    static constexpr int hoverMs = 140;
    static inline const QColor dangerRed{0xE5, 0x48, 0x4D};

    CaptionButton(Text icon, Text tooltip, std::function<void()> action, bool danger, qreal iconSize,
                  QWidget *parent = nullptr);

    QString iconName() const { return m_icon ? m_icon() : QString(); }
    QString tooltipText() const { return m_tooltip ? m_tooltip() : QString(); }
    bool isDanger() const { return m_danger; }
    qreal iconSize() const { return m_iconSize; }

    // The background and icon colours now (the background mid-fade while the
    // hover animation runs).
    QColor backgroundColor() const;
    QColor iconColor() const;

    QVariantAnimation *hoverAnimation() { return &m_hoverAnim; }
    QSize sizeHint() const override { return {buttonWidth, buttonHeight}; }

protected:
    bool event(QEvent *e) override;
    void hoverChanged(bool hovered) override;
    void paintEvent(QPaintEvent *) override;

private:
    Text m_icon;
    Text m_tooltip;
    bool m_danger;
    qreal m_iconSize;
    QVariantAnimation m_hoverAnim;
};
