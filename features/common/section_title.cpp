/*
 * Builds the heading once, in the constructor, as a row of bar, text column and optional trailing
 * widget. There are no setters; later changes go through the text views that the accessors return.
 * The bar is a small widget of its own that paints a gradient.
 */
#include "features/common/section_title.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 4 × 22 accent bar.
class Bar : public QWidget
{
public:
    explicit Bar(QWidget *parent) : QWidget(parent) { setFixedSize(4, 22); }

protected:
    // The palette is looked up at each paint, so the bar takes new colours with the next repaint.
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, pal->accent);
        g.setColorAt(1, pal->accentDeep);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

} // namespace

SectionTitle::SectionTitle(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new Bar(this), 0, Qt::AlignBottom);
    row->addSpacing(10);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_title = new TextView(title, appTextStyle(18).withWeight(800).withHeight(1.3), &LauncherPalette::text, this);
    column->addWidget(m_title);
    // Without a subtitle no view is created and subtitleView() returns null, which callers have to
    // expect.
    if (!subtitle.isEmpty()) {
        m_subtitle = new TextView(subtitle, TextRole::caption().withHeight(1.4), &LauncherPalette::textMuted, this);
        column->addWidget(m_subtitle);
    }
    // The stretch gives the spare width to the text and so pushes the trailing widget to the end
    // of the row.
    row->addLayout(column, 1);
    // Has to follow addLayout: a layout can set the alignment only of an item it already holds.
    row->setAlignment(column, Qt::AlignBottom);
    if (trailing) {
        // The heading becomes the parent and deletes the widget along with itself.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignBottom);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}
