#pragma once

#include "core/launcher_palette.h"
#include "features/shell/shell_pages.h"
#include "ui/buttons/tap_area.h"
#include "ui/kit/picture_slots.h"

#include <QImage>

#include <array>
#include <functional>

class AnimatedValue;

// One entry of the shell's sidebar: the page's icon and label and, above 0, a
// count badge. The selected entry is filled with the accent gradient and
// outlined; the others light up under the pointer. Fill and border changes
// take 180 ms. It paints from pictures kept per look; during a theme blend,
// the mix of its pictures in the blend's two ends.
class NavItem : public TapArea
{
    Q_OBJECT

public:
    NavItem(Page page, bool selected, std::function<void()> onTap, int count = 0, QWidget *parent = nullptr);

    Page page() const { return m_page; }
    bool isSelected() const { return m_selected; }
    int count() const { return m_count; }

    void setSelected(bool selected);
    void setCount(int count);
    // The animated looks, 0..1, for tests.
    qreal selectedLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Key
    {
        PalettePtr palette;
        QSize size;
        qreal dpr = 0;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        qreal selected = 0;
        qreal hover = 0;
        int count = 0;
        bool operator==(const Key &) const = default;
    };
    const QImage &pictureFor(const PalettePtr &palette, qreal dpr);
    void render(QPainter &p, const Key &key) const;

    Page m_page;
    bool m_selected;
    int m_count;
    AnimatedValue *m_select;
    PictureSlots<Key> m_pictures;
    QImage m_mixed;
};
