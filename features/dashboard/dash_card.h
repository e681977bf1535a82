#pragma once

#include "ui/kit/cached_picture.h"
#include "ui/kit/color_ref.h"

#include <QMargins>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class TextView;

// The card of the device dashboard: rounded 20, a thin border, a fill that
// leans 7 % towards the card's colour at the top right and fades to the plain
// panel at the bottom left; a header of a tinted icon tile, the title (two
// lines at most) and an optional trailing element; 12 px below, the body at
// the card's full width. The colour is the accent unless given.
class DashCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal radius = 20;
    // Left, top, right, bottom: the dashboard's cards, and the one flush card.
    static QMargins standardPadding() { return QMargins(16, 14, 16, 16); }
    static QMargins flushPadding() { return QMargins(0, 14, 0, 6); }

    DashCard(const QString &icon, const QString &title, QWidget *body, QWidget *trailing = nullptr,
             std::optional<ColorRef> color = std::nullopt, const QMargins &padding = standardPadding(),
             QWidget *parent = nullptr);

    // In place, so that what the body holds (an editor's text, focus) stays.
    void setTitle(const QString &title);
    void setIcon(const QString &icon);
    void setColor(std::optional<ColorRef> color);
    // Replaces the body or the trailing element (the old one is deleted);
    // the same widget again changes nothing.
    void setBody(QWidget *body);
    void setTrailing(QWidget *trailing);

    QString title() const;
    QString icon() const;
    QWidget *body() const { return m_body; }
    QWidget *trailing() const { return m_trailing; }
    // The card's colour in the palette shown now.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBox(QPainter &p) const;

    std::optional<ColorRef> m_color;
    // The card's box, drawn again only for another size, palette or colour.
    struct BoxKey
    {
        PalettePtr palette;
        QRgb color = 0;
        bool operator==(const BoxKey &) const = default;
    };
    CachedPicture<BoxKey> m_box;
    QWidget *m_iconTile;
    TextView *m_title;
    QHBoxLayout *m_header;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QWidget *m_trailing = nullptr;
};
