/*
 * Shows notices two to a page and turns the pages by timer. m_page counts the turns, while m_shown
 * is the page actually drawn and, after construction, changes in turnTo(). A turn on screen
 * renders a page picture into m_leaving and restarts m_fade, and paintEvent() blends that picture
 * with the live page until the fade ends. pageHeight() and paintPage() walk the same tiles and
 * gaps and must stay in step.
 */
#include "features/tv/tv_notice_board.h"

#include "core/digits.h"
#include "features/tv/notice_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/motion/animated_value.h"

#include <QPainter>

#include <cmath>

namespace {

AppTextStyle headingStyle(qreal s)
{
    return appTextStyle(16 * s, Qt::white, 1.3, std::nullopt, {}, 900);
}
AppTextStyle counterStyle(qreal s)
{
    return appTextStyle(12 * s, QColor(255, 255, 255, 138), 1.3, std::nullopt, {}, 700);
}

// Below the heading, and between the two tiles of a page.
constexpr qreal kHeadingGap = 8;
constexpr qreal kTileGap = 6;

qreal headingHeight(qreal s)
{
    return std::max(22 * s, headingStyle(s).lineHeight());
}

} // namespace

TvNoticeBoard::TvNoticeBoard(std::vector<TvNotice> notices, qreal s, int periodMs, QWidget *parent)
    : QWidget(parent), m_notices(std::move(notices)), m_s(s),
      m_fade(new AnimatedValue(this, kPageFadeMs, Curve::linear(), 1))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With the fixed vertical policy, this lets a layout give the board the height its shown page
    // needs at the given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_timer.setInterval(periodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        try {
            advance();
        } catch (...) {
        }
    });
    m_timer.start();
    m_shown = shownPage();
}

int TvNoticeBoard::shownPage() const
{
    const int n = pages();
    // 5 notices make 3 pages, so a counter of 7 shows page 1. The test for 0 avoids a modulo by
    // zero.
    return n == 0 ? 0 : m_page % n;
}

QString TvNoticeBoard::counterText() const
{
    if (pages() < 2)
        return QString();
    return faDigits(shownPage() + 1) + QStringLiteral(" / ") + faDigits(pages());
}

void TvNoticeBoard::setNotices(std::vector<TvNotice> notices)
{
    m_notices = std::move(notices);
    turnTo(shownPage());
    // turnTo() returns early when the page number stays the same, yet the new tiles may differ in
    // height, so layout and repaint are asked for here too.
    updateGeometry();
    update();
}

void TvNoticeBoard::advance()
{
    if (!isVisible())
        return;
    ++m_page;
    turnTo(shownPage());
}

// Keeps a picture of the page on screen and fades the new one in over it.
void TvNoticeBoard::turnTo(int shown)
{
    if (shown == m_shown)
        return;
    // Unseen or without a size there is nothing to fade from, and the page changes at once.
    if (width() > 0 && height() > 0 && isVisible()) {
        const qreal dpr = devicePixelRatioF();
        // The buffer holds device pixels but is painted in logical units: 360 × 120 at ratio 1.5
        // makes 540 × 180 pixels.
        m_leaving = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_leaving.setDevicePixelRatio(dpr);
        m_leaving.fill(Qt::transparent);
        QPainter p(&m_leaving);
        p.setLayoutDirection(layoutDirection());
        paintPage(p, m_shown, width());
        p.end();
        m_fade->jumpTo(0);
        m_fade->animateTo(1);
    }
    m_shown = shown;
    // heightForWidth() reads m_shown, so the layout is told after the assignment.
    updateGeometry();
    update();
}

qreal TvNoticeBoard::pageHeight(int page, qreal width) const
{
    if (m_notices.empty())
        return 0;
    const qreal s = m_s;
    qreal h = headingHeight(s);
    // The last page may hold one tile: with 5 notices, page 2 covers k = 4 alone. The first tile
    // is preceded by a gap of 8, the second by 6, both times s.
    for (int k = 2 * page; k < std::min(2 * page + 2, int(m_notices.size())); ++k)
        h += (k == 2 * page ? kHeadingGap : kTileGap) * s + NoticeTile::heightFor(m_notices[std::size_t(k)], width, s);
    return h;
}

int TvNoticeBoard::heightForWidth(int width) const
{
    // Rounded up, as a fraction cut off would clip the last tile.
    return int(std::ceil(pageHeight(m_shown, width)));
}

QSize TvNoticeBoard::sizeHint() const
{
    const int w = std::max(width(), int(380 * m_s));
    return QSize(w, heightForWidth(w));
}

void TvNoticeBoard::resizeEvent(QResizeEvent *)
{
    updateGeometry();
}

void TvNoticeBoard::paintPage(QPainter &p, int page, qreal width) const
{
    if (m_notices.empty())
        return;
    const qreal s = m_s;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal headH = headingHeight(s);
    const qreal icon = 22 * s;
    Icons::paint(p, QRectF(rtl ? width - icon : 0, 0, icon, headH), u"campaign", icon, QColor::fromRgba(0xFFFBBF24));
    KitText::Options line;
    line.direction = Qt::RightToLeft;
    line.align = Qt::AlignLeading | Qt::AlignVCenter;
    const QString counter = pages() > 1 ? faDigits(page + 1) + QStringLiteral(" / ") + faDigits(pages()) : QString();
    const qreal counterW = counter.isEmpty() ? 0 : KitText::measure(counter, counterStyle(s)).width() + 2;
    // At width 380, factor 1 and a counter 30 wide the heading gets 380 - 22 - 8 - 38 = 312. The
    // minimum of 1 keeps the width positive on a very narrow board.
    const qreal headingW = std::max<qreal>(1, width - icon - 8 * s - (counterW > 0 ? counterW + 8 * s : 0));
    KitText::paint(p, QRectF(rtl ? width - icon - 8 * s - headingW : icon + 8 * s, 0, headingW, headH),
                   QStringLiteral("پیام مدیریت"), headingStyle(s), Qt::white, line);
    if (!counter.isEmpty())
        KitText::paint(p, QRectF(rtl ? 0 : width - counterW, 0, counterW, headH), counter, counterStyle(s), Qt::white,
                       line);
    qreal y = headH;
    for (int k = 2 * page; k < std::min(2 * page + 2, int(m_notices.size())); ++k) {
        const TvNotice &notice = m_notices[std::size_t(k)];
        y += (k == 2 * page ? kHeadingGap : kTileGap) * s;
        const qreal h = NoticeTile::heightFor(notice, width, s);
        NoticeTile::paint(p, QRectF(0, y, width, h), notice, s, rtl);
        y += h;
    }
}

void TvNoticeBoard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double v = m_fade->value();
    // During the fade the two opacities add up to 1; afterwards the picture is released and the
    // page is painted at full opacity.
    if (v < 1 && !m_leaving.isNull()) {
        p.setOpacity(1 - v);
        p.drawImage(QPointF(0, 0), m_leaving);
        p.setOpacity(v);
    } else if (!m_leaving.isNull()) {
        m_leaving = QImage();
    }
    paintPage(p, m_shown, width());
}
