/*
 * Keeps one underlay widget per parent and paints the tiles' glows on it. An event filter on the
 * parent keeps its size in step, and painting walks the parent's children, skipping hidden tiles
 * and glows outside the repainted area.
 */
#include "features/hall/tile_glows.h"

#include "features/hall/device_tile.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

TileGlows *TileGlows::of(QWidget *parent)
{
    if (!parent)
        return nullptr;
    // Searching direct children alone keeps an underlay deeper in the tree from being taken for
    // this parent's.
    if (auto *glows = parent->findChild<TileGlows *>(QString(), Qt::FindDirectChildrenOnly))
        return glows;
    return new TileGlows(parent);
}

TileGlows::TileGlows(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tileGlows"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Sharing the parent's origin lets a tile's glowRect be compared with the repainted area
    // without a shift.
    setGeometry(parent->rect());
    lower();
    show();
    parent->installEventFilter(this);
}

bool TileGlows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TileGlows::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect wanted = event->rect();
    // In the tiles' own order: a later tile's glow lies over an earlier one's.
    for (QObject *child : parentWidget()->children()) {
        auto *tile = qobject_cast<DeviceTile *>(child);
        if (tile && !tile->isHidden() && tile->glowRect().intersects(wanted))
            tile->paintGlow(p);
    }
}
