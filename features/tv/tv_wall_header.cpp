/*
 * Paints a right-to-left banner: the logo at the right edge, the clock panel at the left, and the
 * name, live badge and subtitle in the strip between them. parts() works out every rectangle
 * afresh from the widget's size, the scale and the name, and both paintEvent and placeBadge take
 * their geometry from it. The badge is a child widget that first exists after setScale, so before
 * that call parts() reserves a nominal width for it. The logo picture arrives later through the
 * image loader's callback, and the blurred glow behind the time is cached between paints.
 */
#include "features/tv/tv_wall_header.h"

#include "core/tv_image_loader.h"
#include "features/common/text_format.h"
#include "features/tv/tv_live_badge.h"
#include "features/tv/tv_panel.h"
#include "features/tv/tv_time.h"
#include "ui/glass/blur.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

TvWallHeader::TvWallHeader(TvTime &slowTime, TvImageLoader &images, QWidget *parent)
    : QWidget(parent), m_slowTime(slowTime), m_images(images)
{
}

// Follows Qt's day numbers, Monday 1 to Sunday 7, so 6 reads index 5, the Saturday name. Other
// numbers, such as the 0 that QDate gives for an invalid date, return an empty string instead of
// reading outside the table.
QString TvWallHeader::weekdayName(int dayOfWeek)
{
    static const char *const names[] = {"دوشنبه", "سهشنبه", "چهارشنبه", "پنجشنبه", "جمعه", "شنبه", "یکشنبه"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf8(names[dayOfWeek - 1]);
}

void TvWallHeader::setInfo(const QString &name, const QString &logo)
{
    m_name = name;
    // An unchanged address starts no second load: a picture already shown stays, and a load that
    // failed is not tried again.
    if (logo == m_logo)
        return;
    m_logo = logo;
    // The old picture goes at once, so the emblem stands in while the new one loads, and remains
    // if the address is empty or not acceptable.
    m_logoImage = QImage();
    if (!logo.isEmpty() && TvImageLoader::acceptable(logo)) {
        m_images.load(logo, this, [this](const QImage &image) {
            m_logoImage = image;
            update();
        });
    }
    update();
}

// The badge takes its scale in its constructor, so a new scale deletes it and builds another; a
// pointer taken from badge() earlier is then dangling. Testing m_badge first lets the very first
// call through even when s equals the initial 1.
void TvWallHeader::setScale(qreal s)
{
    if (m_badge && s == m_s)
        return;
    m_s = s;
    delete m_badge;
    m_badge = new TvLiveBadge(&m_slowTime, s, this);
    // Qt keeps a child hidden if it is created after its parent became visible, so it has to be
    // shown explicitly.
    m_badge->show();
    placeBadge();
    update();
}

void TvWallHeader::resizeEvent(QResizeEvent *)
{
    placeBadge();
}

// Puts the badge against the right end of its slot, next to the name, centred on the height of the
// name's last line. Rounding outwards to whole pixels keeps its edges from being cut.
void TvWallHeader::placeBadge()
{
    if (!m_badge)
        return;
    const QSize hint = m_badge->sizeHint();
    const QRectF at = parts().badge;
    m_badge->setGeometry(QRectF(at.right() - hint.width(), at.center().y() - hint.height() / 2.0, hint.width(),
                                hint.height())
                             .toAlignedRect());
}

TvWallHeader::Parts TvWallHeader::parts() const
{
    Parts out;
    const qreal s = m_s;
    const QRectF all(rect());
    const qreal box = 62 * s;
    out.logo = QRectF(all.right() - box, all.center().y() - box / 2, box, box);
    out.clock = QRectF(all.left() + tvPanelGlowMargin(s), all.top() + 2 * s, clockWidth(s), all.height() - 4 * s);
    // The strip keeps 24 units from the clock and 18 from the logo. At scale 1 in a widget 1200
    // wide, the logo starts at x = 1138 and the strip ends at 1120.
    const QRectF middle(out.clock.right() + 24 * s, all.top(), out.logo.left() - 18 * s - out.clock.right() - 24 * s,
                        all.height());
    // paintEvent builds these two styles again with the same sizes, line heights and weights.
    // Change both places together, or the measured boxes no longer fit the painted text.
    const AppTextStyle ns = appTextStyle(30 * s, std::nullopt, 1.25).withWeight(900);
    const AppTextStyle subs = appTextStyle(15 * s, std::nullopt, 1.3).withWeight(600);
    const qreal badgeW = m_badge ? m_badge->sizeHint().width() : 84 * s;
    // Room for the badge is set aside before the name is measured. Even a name that fills this box
    // leaves the badge, with its gap of 10 units, 2 units inside the strip.
    const QRectF nameBox(middle.left() + badgeW + 12 * s, middle.top(), middle.width() - badgeW - 12 * s,
                         middle.height() - subs.lineHeight() - 4 * s);
    out.shownName = KitText::clamped(m_name, ns, std::max<qreal>(10, nameBox.width()), 2, Qt::RightToLeft);
    const QSizeF need = KitText::measure(out.shownName, ns, std::max<qreal>(10, nameBox.width()), true, 2);
    // The box shrinks to the measured text and hangs from the lower right corner, so a one-line
    // name still sits just above the subtitle and the badge follows the name's real left end.
    out.name = QRectF(nameBox.right() - need.width(), nameBox.bottom() - need.height(), need.width(), need.height());
    out.badge = QRectF(out.name.left() - badgeW - 10 * s, out.name.bottom() - ns.lineHeight(), badgeW,
                       ns.lineHeight());
    out.subtitle = QRectF(middle.left(), nameBox.bottom() + 2 * s, middle.width(), subs.lineHeight());
    return out;
}

void TvWallHeader::setNow(const QDateTime &now)
{
    m_now = now;
    update();
}

// Returns a reference to the cached image, which the next call with another key replaces. The key
// holds everything that alters the pixels, so the costly blur runs again just when the text, font,
// colour, pixel ratio or scale changes.
const QImage &TvWallHeader::clockGlow(const QString &text, const QFont &font, const QColor &accent)
{
    const qreal dpr = devicePixelRatioF();
    const QString key = text + u'|' + font.toString() + u'|' + QString::number(accent.rgba()) + u'|' +
                        QString::number(dpr) + u'|' + QString::number(m_s);
    if (key == m_glowKey)
        return m_glow;
    m_glowKey = key;
    const QFontMetricsF fm(font);
    const qreal pad = 16 * m_s;
    const QSizeF size(fm.horizontalAdvance(text) + 2 * pad, fm.height() + 2 * pad);
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the blur works on the image's pixels. Drawing
        // uses logical coordinates but the blur works on real pixels, hence the factor dpr: 7
        // units at scale 1 become 14 on a display with ratio 2.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(PaletteColor::withOpacity(accent, 0.85));
        p.drawText(QPointF(pad, pad + fm.ascent()), text);
    }
    Blur::gaussian(image, 7 * m_s * dpr);
    m_glow = image;
    return m_glow;
}

void TvWallHeader::paintEvent(QPaintEvent *)
{
    // An exception must not escape into Qt's event handling, so it is logged and the rest of this
    // frame is dropped.
    try {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PalettePtr pal = PaletteScope::of(this);
        const qreal s = m_s;

        const Parts at = parts();
        // Logo box, at the start (right).
        const QRectF logo = at.logo;
        QPainterPath round;
        round.addRoundedRect(logo, 16 * s, 16 * s);
        p.fillPath(round, PaletteColor::withOpacity(pal->accent, 0.14));
        if (!m_logoImage.isNull()) {
            p.save();
            p.setClipPath(round);
            const QImage &img = m_logoImage;
            // The larger ratio makes the picture cover the whole box. A 200 by 100 picture in a
            // box of 62 gets k = 0.62 and is drawn 124 by 62, losing 31 on each side to the clip.
            const qreal k = std::max(logo.width() / img.width(), logo.height() / img.height());
            const QSizeF drawn(img.width() * k, img.height() * k);
            p.drawImage(QRectF(logo.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), img);
            // The clip must be gone before the border is drawn, or it would cut off the outer half
            // of the stroke.
            p.restore();
        } else {
            Icons::paint(p, logo, u"sports_esports", 36 * s, pal->accent);
        }
        p.setPen(QPen(PaletteColor::withOpacity(pal->accent, 0.75), 1.5 * s));
        p.setBrush(Qt::NoBrush);
        p.drawPath(round);

        // Clock panel, at the end (left).
        const QRectF clock = at.clock;
        tvPanel(p, clock, *pal, s, TvPanelLook{0.3, std::nullopt, 22});
        if (m_now.isValid()) {
            const AppTextStyle hm = appTextStyle(34 * s, pal->text, 1.15).withWeight(900);
            const QString time = formatHm(m_now);
            const QImage &glow = clockGlow(time, hm.font(), pal->accent);
            const QRectF timeBox(clock.left(), clock.top() + 6 * s, clock.width(), hm.lineHeight());
            const QSizeF glowSize = glow.deviceIndependentSize();
            p.drawImage(QPointF(timeBox.center().x() - glowSize.width() / 2,
                                timeBox.center().y() - glowSize.height() / 2),
                        glow);
            KitText::Options ltr;
            ltr.direction = Qt::LeftToRight;
            ltr.align = Qt::AlignCenter;
            KitText::paint(p, timeBox, time, hm, pal->text, ltr);
            const QString date = weekdayName(m_now.date().dayOfWeek()) + u' ' + formatJalaliDate(m_now);
            KitText::Options centred;
            centred.align = Qt::AlignCenter;
            KitText::paint(p, QRectF(clock.left() + 8 * s, timeBox.bottom(), clock.width() - 16 * s, 26 * s), date,
                           appTextStyle(14 * s, pal->textMuted, 1.3).withWeight(600), pal->textMuted, centred);
        }

        // The name with its gradient, then the subtitle.
        const AppTextStyle ns = appTextStyle(30 * s, pal->text, 1.25).withWeight(900);
        // The gradient spans the measured name, not the whole strip, so short and long names alike
        // run through the full colour range, with the accent tint strongest at the right, where
        // reading begins.
        QLinearGradient shade(at.name.left(), 0, at.name.right(), 0);
        shade.setColorAt(0, pal->text);
        shade.setColorAt(1, PaletteColor::lerp(pal->text, pal->accent, 0.55));
        p.setFont(ns.font());
        p.setPen(QPen(QBrush(shade), 0));
        QTextOption option(Qt::AlignRight | Qt::AlignVCenter);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WordWrap);
        p.drawText(at.name, at.shownName, option);
        KitText::paint(p, at.subtitle, QStringLiteral("نقشهٔ زندهٔ سالن · ببین کدام سیستم آزاد است"),
                       appTextStyle(15 * s, pal->textMuted, 1.3).withWeight(600), pal->textMuted);
    } catch (const std::exception &e) {
        qWarning("TvWallHeader: paint failed: %s", e.what());
    }
}
