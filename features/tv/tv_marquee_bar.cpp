/*
 * Gathers the names of games being played, joins them with the operator's text into one line and
 * shows that line beside a painted tag. The two static helpers keep no state, so the list from
 * gamesNow() can go to lineOf() and its result to setLine(). setLine() stores the size factor that
 * tagWidth(), the child's geometry and the painting share; the line itself is handed to the
 * Marquee child.
 */
#include "features/tv/tv_marquee_bar.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/tv/marquee.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QPainter>
#include <QPainterPath>

TvMarqueeBar::TvMarqueeBar(QWidget *parent) : QWidget(parent), m_marquee(new Marquee(this)) {}

QStringList TvMarqueeBar::gamesNow(const FloorController &floor, const std::map<qint64, QString> &liveApps)
{
    QStringList games;
    for (const Device &device : floor.devices()) {
        const SessionRow *session = floor.sessionOf(device.id);
        // A device without a session is skipped even if liveApps holds an entry for it.
        if (!session)
            continue;
        std::optional<QString> game;
        if (device.kind == DeviceKind::console) {
            // Guarded per device: when the read throws, game stays empty and the loop goes on, so
            // one failed console does not cost the others their place.
            try {
                if (const auto play = floor.store().currentGame(session->id))
                    game = play->game;
            } catch (const std::exception &e) {
                qWarning("TvMarqueeBar: the game could not be read: %s", e.what());
            }
        } else if (const auto app = liveApps.find(device.id); app != liveApps.end()) {
            game = app->second;
        }
        if (game && !game->isEmpty() && !games.contains(*game))
            games << *game;
    }
    return games;
}

QString TvMarqueeBar::lineOf(const QString &message, const QStringList &games, bool showGames)
{
    QStringList parts;
    const QString trimmed = message.trimmed();
    parts << (trimmed.isEmpty() ? QStringLiteral("خوش آمدید! سیستم آزاد را روی نقشه ببینید و به صندوق بگویید")
                                : trimmed);
    // From a list of 10 the last two names are dropped without a mark; mid() also accepts fewer
    // than 8.
    if (showGames && !games.isEmpty())
        parts << QStringLiteral("الان در حال بازی: ") + games.mid(0, 8).join(QStringLiteral("، "));
    const QString gap(8, u' ');
    return parts.join(gap + QStringLiteral("✦") + gap);
}

qreal TvMarqueeBar::tagWidth() const
{
    return 128 * m_s;
}

void TvMarqueeBar::setLine(const QString &line, qreal s)
{
    // Compare before m_s is overwritten. Geometry and tag depend on the factor but not on the
    // text, so a new line at the same factor skips both.
    const bool rescaled = s != m_s;
    m_s = s;
    const PalettePtr pal = PaletteScope::of(this);
    m_marquee->setText(line, appTextStyle(17 * s, pal->text, 1.3).withWeight(700));
    if (rescaled) {
        // The handler ignores its event, so null will do. A new factor moves the child although
        // the widget's own size is unchanged.
        resizeEvent(nullptr);
        update();
    }
}

void TvMarqueeBar::resizeEvent(QResizeEvent *)
{
    const qreal tag = tagWidth();
    // At width 1000 and factor 1 the child spans 10 to 862, and the tag starts at 872.
    m_marquee->setGeometry(QRectF(10 * m_s, 0, width() - tag - 20 * m_s, height()).toAlignedRect());
}

void TvMarqueeBar::paintEvent(QPaintEvent *)
{
    try {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const PalettePtr pal = PaletteScope::of(this);
        const qreal s = m_s;
        const QRectF all(rect());
        const qreal r = std::min(16 * s, all.height() / 2);
        QPainterPath bar;
        bar.addRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        p.fillPath(bar, PaletteColor::withOpacity(pal->accent, 0.10));
        p.setPen(QPen(PaletteColor::withOpacity(pal->accent, 0.35), 1));
        p.drawPath(bar);
        // The tag at the start (right), rounded on that side only.
        const QRectF tag(all.right() - tagWidth(), all.top(), tagWidth(), all.height());
        QPainterPath tagShape;
        tagShape.addRoundedRect(tag, r, r);
        QPainterPath square;
        square.addRect(QRectF(tag.left(), tag.top(), r, tag.height()));
        p.fillPath(tagShape.united(square), pal->accent);
        const qreal icon = 20 * s;
        Icons::paint(p, QRectF(tag.right() - 12 * s - icon, tag.top(), icon, tag.height()), u"campaign", icon,
                     pal->onAccent);
        KitText::Options centred;
        centred.align = Qt::AlignCenter;
        // The caption is centred in what the icon leaves: 128 - 20 - 12 = 96 at factor 1.
        KitText::paint(p, QRectF(tag.left(), tag.top(), tag.width() - icon - 12 * s, tag.height()),
                       QStringLiteral("اطلاعیه"), appTextStyle(16 * s, pal->onAccent, 1.2).withWeight(900),
                       pal->onAccent, centred);
    } catch (const std::exception &e) {
        qWarning("TvMarqueeBar: paint failed: %s", e.what());
    }
}
