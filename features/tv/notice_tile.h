#pragma once

#include <QRectF>

class QPainter;
struct TvNotice;

// One notice on the TV board's notice board, painted by the board: a box in
// the notice's colour with a bar along its start edge, the title (with a pin
// when pinned) on one line and the text on at most three.
class NoticeTile
{
public:
    // The tile's height at a width.
    static qreal heightFor(const TvNotice &notice, qreal width, qreal s);
    static void paint(QPainter &p, const QRectF &box, const TvNotice &notice, qreal s, bool rtl = true);
};
