#pragma once

#include "core/brax_models.h"
#include "core/launcher_palette.h"
#include "ui/buttons/tap_area.h"

#include <QImage>
#include <QPointer>

#include <functional>

class ImageFetcher;

// One gamenet of the picker: a rounded card with the gamenet's logo (or a
// shop-front icon), its name on at most two lines, its city, a status line
// unless it is approved, and an onward arrow. The card lights up on hover; a
// tap runs the action whatever the status.
class GamenetTile : public TapArea
{
    Q_OBJECT

public:
    static constexpr int hoverMs = 160;
    static constexpr int logoSize = 54;

    // The logo is fetched through fetcher (none: the icon stays).
    GamenetTile(const BraxGamenet &gamenet, std::function<void()> action, ImageFetcher *fetcher = nullptr,
                QWidget *parent = nullptr);

    const BraxGamenet &gamenet() const { return m_gamenet; }
    // The logo picture once it arrived; null while none is shown.
    const QImage &logo() const { return m_logo; }
    // Whether the logo fetch has ended (with a picture or without).
    bool logoSettled() const { return m_logoSettled; }
    // The status line and its colour role; empty for an approved gamenet.
    static QString statusText(const QString &status);
    static QColor LauncherPalette::*statusRole(const QString &status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the parts go for a width, in reading order from the start edge.
    struct Parts
    {
        QRectF logo;
        QRectF name;
        QRectF city;
        QRectF status;
        QRectF arrow;
        qreal height = 0;
    };
    Parts partsFor(int width) const;
    QRectF placed(const QRectF &r) const;

    BraxGamenet m_gamenet;
    QImage m_logo;
    bool m_logoSettled = true;
};
