/*
 * Measures and paints one weather reading in a glowing panel: glyph, temperature and label in a
 * top row, then the wrapped details and tagline below. The temperature, details and tagline are
 * built once in the constructor, so a new reading or hour needs a new card. layoutFor turns a
 * width into row heights, and both heightForWidth and paintEvent rely on it, so the height asked
 * for matches what is drawn. The time object moves just the glyph and triggers repaints.
 */
#include "features/tv/tv_weather_card.h"

#include "core/digits.h"
#include "features/tv/tv_panel.h"
#include "features/tv/tv_time.h"
#include "features/tv/weather_glyph_painter.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>

#include <cmath>

namespace {

// These four styles serve both layoutFor and paintEvent, which keeps the measured heights true to
// the painted text.
AppTextStyle temperatureStyle(qreal s)
{
    return appTextStyle(40 * s, Qt::white, 1.1, std::nullopt, {}, 900);
}
AppTextStyle labelStyle(qreal s)
{
    return appTextStyle(16 * s, Qt::white, 1.35, std::nullopt, {}, 800);
}
AppTextStyle detailsStyle(qreal s)
{
    return appTextStyle(12.5 * s, QColor(255, 255, 255, 200), 1.45, std::nullopt, {}, 600);
}
AppTextStyle taglineStyle(qreal s)
{
    return appTextStyle(13 * s, QColor(255, 255, 255, 230), 1.55, std::nullopt, {}, 500);
}

// Rounds to a whole number with halves away from zero, so 21.5 gives 22. Going through an integer
// also turns -0.4 into 0 rather than a zero with a minus sign.
QString rounded(double value)
{
    return faDigits(QString::number(std::lround(value)));
}

} // namespace

TvWeatherCard::TvWeatherCard(const WeatherInfo &weather, TvTime *time, qreal s, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_weather(weather), m_time(time), m_s(s), m_temperature(temperatureOf(weather)),
      m_details(detailsOf(weather)), m_tagline(weather.tagline(now))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without a time object the card still works: nothing triggers a repaint here and the glyph is
    // painted at time 0.
    if (m_time)
        connect(m_time, &TvTime::changed, this, qOverload<>(&QWidget::update));
}

QString TvWeatherCard::detailsOf(const WeatherInfo &weather)
{
    QStringList parts;
    if (!weather.city.trimmed().isEmpty())
        parts << weather.city.trimmed();
    if (weather.feelsLike)
        parts << QStringLiteral("حس ") + rounded(*weather.feelsLike) + QStringLiteral("°");
    if (weather.humidity)
        parts << QStringLiteral("رطوبت ") + faDigits(*weather.humidity) + QStringLiteral("٪");
    if (weather.wind >= 1)
        parts << QStringLiteral("باد ") + rounded(weather.wind) + QStringLiteral(" کم\u200cبر\u200cساعت");
    return parts.join(QStringLiteral("، "));
}

QString TvWeatherCard::temperatureOf(const WeatherInfo &weather)
{
    return rounded(weather.temp) + QStringLiteral("°");
}

QColor TvWeatherCard::glowOf(const WeatherInfo &weather)
{
    return QColor::fromRgba(weather.isDay ? 0xFFFBBF24 : 0xFF93C5FD);
}

// Takes the glow margin and padding off both sides, then measures each text at the width that
// remains; the lower limit of 1 keeps that width positive in a very narrow card. An empty text
// adds neither height nor gap, while at scale 1 a details row 18 high adds 24 and a tagline 20
// high adds 28.
TvWeatherCard::Layout TvWeatherCard::layoutFor(qreal width) const
{
    const qreal s = m_s;
    const qreal margin = tvPanelGlowMargin(s);
    const qreal pad = 16 * s;
    const qreal inner = std::max<qreal>(1, width - 2 * margin - 2 * pad);
    Layout l;
    l.glyph = 64 * s;
    const qreal besideGlyph = std::max<qreal>(1, inner - l.glyph - 10 * s);
    const qreal labelH = KitText::measure(m_weather.label(), labelStyle(s), besideGlyph * 0.55, true, 2).height();
    l.top = std::max({l.glyph, temperatureStyle(s).lineHeight(), labelH});
    l.details = m_details.isEmpty() ? 0 : KitText::measure(m_details, detailsStyle(s), inner, true, 2).height();
    l.tagline = m_tagline.isEmpty() ? 0 : KitText::measure(m_tagline, taglineStyle(s), inner, true, 6).height();
    l.height = 2 * margin + 2 * pad + l.top + (l.details > 0 ? 6 * s + l.details : 0) +
               (l.tagline > 0 ? 8 * s + l.tagline : 0);
    return l;
}

int TvWeatherCard::heightForWidth(int width) const
{
    // Rounded up, since cutting off the fraction could clip the bottom of the card.
    return int(std::ceil(layoutFor(width).height));
}

QSize TvWeatherCard::sizeHint() const
{
    const int w = int(360 * m_s);
    return QSize(w, heightForWidth(w));
}

void TvWeatherCard::paintEvent(QPaintEvent *)
{
    const PalettePtr palette = PaletteScope::of(this);
    const qreal s = m_s;
    const qreal margin = tvPanelGlowMargin(s);
    const Layout l = layoutFor(width());
    // In a widget taller than its content the panel keeps its content height and stays at the top;
    // in a shorter one it shrinks to fit. The check below also stops boxes whose size has become
    // negative.
    const QRectF box(margin, margin, width() - 2 * margin, std::min<qreal>(height(), l.height) - 2 * margin);
    if (box.width() < 8 || box.height() < 8)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    TvPanelLook look;
    look.glow = glowOf(m_weather);
    look.radius = 22;
    tvPanel(p, box, *palette, s, look);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal pad = 16 * s;
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    // The row is mirrored by layout direction: right to left puts the glyph at the right, with the
    // temperature and then the label to its left.
    const qreal glyphX = rtl ? inner.right() - l.glyph : inner.left();
    p.save();
    p.translate(glyphX, inner.top() + (l.top - l.glyph) / 2);
    WeatherGlyphPainter glyph{m_weather.kind(), m_weather.isDay, m_time ? m_time->value() : 0.0};
    glyph.paint(p, QSizeF(l.glyph, l.glyph));
    p.restore();

    // The temperature (left to right) and the label beside the glyph, sharing
    // the baseline; the temperature shrinks to fit.
    const qreal besideW = inner.width() - l.glyph - 10 * s;
    const qreal besideStart = rtl ? glyphX - 10 * s : glyphX + l.glyph + 10 * s;
    AppTextStyle temp = temperatureStyle(s);
    const qreal labelW = besideW * 0.55;
    // The temperature may take just what is left after 55% for the label and a gap, so the label
    // gets at least the width layoutFor measured it at. At scale 1 with an inner width of 300, 226
    // remain beside the glyph: 124.3 for the label and 93.7 for the temperature.
    const qreal tempRoom = std::max<qreal>(1, besideW - labelW - 8 * s);
    const qreal tempW = KitText::measure(m_temperature, temp).width();
    // Text width grows roughly in step with font size, so one scaling is enough: a text 120 wide
    // in a room of 90 goes from size 40 to 30. It is measured again below because the size may
    // have changed.
    if (tempW > tempRoom)
        temp = temp.withSize(temp.size * tempRoom / tempW);
    KitText::Options ltr;
    ltr.direction = Qt::LeftToRight;
    ltr.align = Qt::AlignLeft | Qt::AlignVCenter;
    ltr.elide = false;
    const qreal tempBoxW = std::min(tempRoom, KitText::measure(m_temperature, temp).width() + 2);
    const QRectF tempRect(rtl ? besideStart - tempBoxW : besideStart, inner.top(), tempBoxW, l.top);
    KitText::paint(p, tempRect, m_temperature, temp, Qt::white, ltr);
    KitText::Options labelOptions;
    labelOptions.direction = Qt::RightToLeft;
    labelOptions.align = Qt::AlignLeading | Qt::AlignVCenter;
    labelOptions.wrap = true;
    labelOptions.maxLines = 2;
    const qreal labelStart = rtl ? tempRect.left() - 8 * s : tempRect.right() + 8 * s;
    const qreal labelRoom = std::max<qreal>(1, rtl ? labelStart - inner.left() : inner.right() - labelStart);
    const QRectF labelRect(rtl ? labelStart - labelRoom : labelStart, inner.top(), labelRoom, l.top);
    KitText::paint(p, labelRect, m_weather.label(), labelStyle(s), Qt::white, labelOptions);

    // Details and tagline share these options apart from maxLines. Their line limits of 2 and 6
    // and the gaps of 6 and 8 units repeat those in layoutFor and must change with them.
    KitText::Options wrapped;
    wrapped.direction = Qt::RightToLeft;
    wrapped.align = Qt::AlignLeading | Qt::AlignTop;
    wrapped.wrap = true;
    qreal y = inner.top() + l.top;
    if (l.details > 0) {
        y += 6 * s;
        wrapped.maxLines = 2;
        KitText::paint(p, QRectF(inner.left(), y, inner.width(), l.details), m_details, detailsStyle(s), Qt::white,
                       wrapped);
        y += l.details;
    }
    if (l.tagline > 0) {
        y += 8 * s;
        wrapped.maxLines = 6;
        KitText::paint(p, QRectF(inner.left(), y, inner.width(), l.tagline), m_tagline, taglineStyle(s), Qt::white,
                       wrapped);
    }
}
