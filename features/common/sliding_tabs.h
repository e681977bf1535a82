#pragma once

#include "ui/buttons/tap_area.h"

#include <QStringList>

#include <functional>

class AnimatedValue;
class LayerEffect;

// A tab switch whose accent highlight slides to the selected tab. It keeps no
// choice of its own: a tap reports the tab's index (also of the selected
// one) and the owner passes the new index back with setIndex.
class SlidingTabs : public TapArea
{
    Q_OBJECT

public:
    SlidingTabs(const QStringList &labels, const QStringList &icons, int index,
                std::function<void(int)> onChanged = {}, QWidget *parent = nullptr);

    void setIndex(int index);
    int index() const { return m_index; }
    void setOnChanged(std::function<void(int)> onChanged) { m_onChanged = std::move(onChanged); }
    // The rectangle of tab i (reading order: 0 at the start edge).
    QRectF tabRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Each tab is a target: a tap reports the one it was released on.
    bool isTarget(const QPointF &at) const override { return tabAt(at) >= 0; }
    void tapAt(const QPointF &at) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintContent(QPainter &p);
    int tabAt(const QPointF &pos) const;

    QStringList m_labels;
    QStringList m_icons;
    int m_index;
    std::function<void(int)> m_onChanged;
    AnimatedValue *m_slide;   // the highlight's position in tabs
    std::vector<AnimatedValue *> m_selected;   // 0..1 selected look per tab
    LayerEffect *m_effect;
};
