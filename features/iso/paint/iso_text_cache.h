#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

// A text laid out once for the isometric overlay: right to left, at most
// maxLines lines within maxWidth, cut with "…". Drawn from an image made at
// the canvas's device scale.
class IsoText
{
public:
    QSizeF size() const { return m_size; }
    qreal width() const { return m_size.width(); }
    qreal height() const { return m_size.height(); }
    // The lines as shown, first line first.
    const QStringList &lines() const { return m_lines; }
    // Draws the text with its top left at topLeft, in p's current units.
    void draw(QPainter &p, const QPointF &topLeft) const;

private:
    friend class IsoTextCache;
    QStringList m_lines;
    QSizeF m_size;
    QColor m_color;
    qreal m_fontSize = 12;
    int m_weight = 800;
    qreal m_lineHeight = 14;
    mutable QHash<int, QImage> m_images;
};

// The laid-out texts of every isometric painter of the process (tpCache):
// one entry per text, size, colour, weight, width and line limit; emptied
// when it passes 400 entries. UI thread only.
class IsoTextCache
{
public:
    static constexpr int maxEntries = 400;

    static std::shared_ptr<const IsoText> textPainter(const QString &text, const QColor &color, qreal size,
                                                      qreal maxWidth = 160, int maxLines = 1, int weight = 800);
    static int size();
    static void clear();
};
