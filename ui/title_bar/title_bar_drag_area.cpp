/*
 * Paints the title bar's dot and name, and turns left-button input into window moves or the
 * double-click callback. A press first offers the move to the window system; only if that fails
 * does it record the pointer and window positions that later move events build on. The m_following
 * flag links the handlers: press sets it, while release and double-click clear it.
 */
#include "ui/title_bar/title_bar_drag_area.h"

#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

TitleBarDragArea::TitleBarDragArea(QString name, std::function<void()> onDoubleClick, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_onDoubleClick(std::move(onDoubleClick))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TitleBarDragArea::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());

    constexpr qreal inset = 16;
    constexpr qreal dot = 9;
    constexpr qreal gap = 10;
    const qreal cy = height() / 2.0;
    // Right to left at width 300, the dot starts at 275 and the text spans 0 to 265, keeping the
    // 10 px gap.
    const QRectF dotRect(rtl ? width() - inset - dot : inset, cy - dot / 2, dot, dot);
    p.setPen(Qt::NoPen);
    p.setBrush(pal->accentGradient(dotRect));
    p.drawEllipse(dotRect);

    const AppTextStyle style = appTextStyle(12.5).withWeight(700);
    // Clamped so that a widget narrower than 35 px gets an empty text box, not a negative width.
    const qreal textWidth = std::max<qreal>(0, width() - inset - dot - gap);
    const QRectF textRect(rtl ? 0 : inset + dot + gap, cy - style.lineHeight() / 2, textWidth, style.lineHeight());
    KitText::Options start;
    start.align = Qt::AlignLeading | Qt::AlignVCenter;
    start.direction = layoutDirection();
    KitText::paint(p, textRect, m_name, style, pal->textMuted, start);
}

void TitleBarDragArea::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // The handle is null until the top-level window has a native window; that case also falls back
    // to following.
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        m_following = false;
        return;
    }
    // No system move on this platform: follow the pointer ourselves.
    m_following = true;
    // Global coordinates, because local ones would shift as the window moves under the pointer.
    m_pressGlobal = e->globalPosition().toPoint();
    m_windowAtPress = window()->pos();
}

void TitleBarDragArea::mouseMoveEvent(QMouseEvent *e)
{
    if (m_following && (e->buttons() & Qt::LeftButton) && !window()->isMaximized())
        window()->move(m_windowAtPress + e->globalPosition().toPoint() - m_pressGlobal);
    QWidget::mouseMoveEvent(e);
}

void TitleBarDragArea::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_following = false;
    QWidget::mouseReleaseEvent(e);
}

void TitleBarDragArea::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_onDoubleClick) {
        m_following = false;
        m_onDoubleClick();
        return;
    }
    QWidget::mouseDoubleClickEvent(e);
}
