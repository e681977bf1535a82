#pragma once

#include "ui/buttons/tap_area.h"
#include "ui/kit/color_ref.h"

#include <optional>

// A tappable action of the dashboard: a rounded tile tinted with its colour
// (danger when the action is dangerous, else the given colour, else the
// accent) holding an icon box, the title and the subtitle. Disabled it is
// drawn at 45 % and takes no taps.
class ActionTile : public TapArea
{
    Q_OBJECT

public:
    ActionTile(const QString &icon, const QString &title, const QString &subtitle, Action onTap,
               bool danger = false, bool enabled = true, std::optional<ColorRef> color = std::nullopt,
               QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setDanger(bool danger);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool isDanger() const { return m_danger; }
    // The tile's colour in the palette shown now.
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The title's and the subtitle's heights in the text column's width.
    std::pair<qreal, qreal> textHeights(qreal width) const;

    QString m_icon;
    QString m_title;
    QString m_subtitle;
    bool m_danger;
    std::optional<ColorRef> m_color;
};
