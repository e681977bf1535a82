/*
 * Decides once, at construction, between a welcome card for a hall without devices and a live view
 * of the day's figures and running sessions. The live view builds its frame once; rebuild() then
 * refills it from the floor's snapshot, first directly and later on the floor's change and clock
 * signals. Session cards are reused by position, and the body behind them paints their shadows
 * from the same list, so hiding a card also drops its shadow. Page changes go out through the
 * navigation callback.
 */
#include "features/shell/dashboard_page.h"

#include "core/brax_app.h"
#include "core/floor_controller.h"
#include "core/gamenet_gate.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/dialogs.h"
#include "features/common/kpi_card.h"
#include "features/common/section_title.h"
#include "features/common/text_format.h"
#include "features/dashboard/device_dashboard.h"
#include "features/shell/live_panel.h"
#include "features/shell/page_stack.h"
#include "features/shell/session_card.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/glass/blur.h"
#include "ui/glass/glass_panel.h"
#include "ui/glass/shadow_cache.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/picture_slots.h"
#include "ui/kit/pixel_mix.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/motion/reveal.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kFigureGap = 14;
// The sort key of a session without a remaining time: 2^30 seconds, about 34 years, so it comes
// after real remaining times.
constexpr qint64 kUnlimited = qint64(1) << 30;

// The four key figures: all on one line above 1000 px, else two per line, each
// card as wide as its share and as high as the highest. The row only holds
// their place: the cards are its parent's children, so that their drop
// shadows fall on the page around them instead of being cut at the row.
class FigureRow : public QWidget
{
public:
    explicit FigureRow(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The row must already have its parent: that parent becomes the card's owner, and m_cards only
    // borrows the pointer.
    void add(KpiCard *card)
    {
        card->setParent(parentWidget());
        m_cards.push_back(card);
    }

    bool hasHeightForWidth() const override { return true; }
    // Rounds the line count up and puts gaps only between lines. Four cards at 800 px make (4 + 1)
    // / 2 = 2 lines, so two card heights plus 14; at 1200 px (4 + 3) / 4 = 1 line and no gap.
    int heightForWidth(int width) const override
    {
        const int perLine = DashboardPage::figuresPerLine(width);
        const int lines = (int(m_cards.size()) + perLine - 1) / perLine;
        return lines * cardHeight() + std::max(0, lines - 1) * kFigureGap;
    }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(600)); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // The cards are siblings of the row, so they do not move along with it and have to be placed
    // again.
    void moveEvent(QMoveEvent *) override { place(); }

private:
    // Shares out the width left after the gaps, then shifts by pos() because card geometry is in
    // the parent's coordinates. At a width of 1042 with four per line, w is (1042 - 42) / 4 = 250;
    // the third card has x = 2 * 264 = 528, mirrored to 1042 - 528 - 250 = 264 in a right-to-left
    // layout.
    void place()
    {
        const int perLine = DashboardPage::figuresPerLine(width());
        const int w = (width() - kFigureGap * (perLine - 1)) / perLine;
        const int h = cardHeight();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            const int col = int(i) % perLine;
            const int line = int(i) / perLine;
            const int x = col * (w + kFigureGap);
            m_cards[i]->setGeometry(QRect(rtl ? width() - x - w : x, line * (h + kFigureGap), w, h).translated(pos()));
        }
    }

    int cardHeight() const
    {
        int h = 0;
        for (const KpiCard *card : m_cards)
            h = std::max(h, card->sizeHint().height());
        return h;
    }

    std::vector<KpiCard *> m_cards;
};

// The live view's content. It paints the session cards' drop shadows, all
// of them from one picture kept while the cards, their places and the
// shadow's colour stay the same; during a theme blend, the mix of the
// pictures in the colours of the blend's two ends.
class LiveBody : public QWidget
{
public:
    // Holds a reference to the page's list, not a copy, because rebuild() adds cards after the
    // body is made and painting must see them.
    explicit LiveBody(const std::vector<SessionCard *> &cards) : m_cards(cards) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Key key{0, devicePixelRatioF(), size(), {}};
        // Goes by the card's own hidden flag, so cards kept for reuse cast no shadow.
        for (const SessionCard *card : m_cards)
            if (!card->isHidden())
                key.cards.append(QRect(card->mapTo(this, QPoint(0, 0)), card->size()));
        if (key.cards.isEmpty())
            return;
        const PalettePtr pal = PaletteScope::of(this);
        const QImage *picture = nullptr;
        if (const auto ends = LauncherPalette::blendEnds(pal)) {
            // Both pictures cover the same area, so they can be mixed pixel by pixel. The
            // reference a is still read after b is fetched, so the slots must keep the first
            // picture in place while handing out the second.
            const QImage &a = pictureIn(SessionCard::shadowOf(*ends->from).color, key);
            const QImage &b = pictureIn(SessionCard::shadowOf(*ends->to).color, key);
            if (m_mixed.size() != a.size())
                m_mixed = QImage(a.size(), QImage::Format_ARGB32_Premultiplied);
            m_mixed.setDevicePixelRatio(key.dpr);
            PixelMix::mix(m_mixed.bits(), m_mixed.bytesPerLine(), a.constBits(), a.bytesPerLine(), b.constBits(),
                          b.bytesPerLine(), a.size(), ends->t);
            picture = &m_mixed;
        } else {
            picture = &pictureIn(SessionCard::shadowOf(*pal).color, key);
        }
        // m_area is set by pictureIn(), so it may be read only after a picture has been chosen
        // above.
        const QRect part = event->rect() & m_area;
        if (part.isEmpty())
            return;
        QPainter p(this);
        p.drawImage(QRectF(part), *picture, QRectF(part.translated(-m_area.topLeft())));
    }

private:
    struct Key
    {
        QRgb color = 0;
        qreal dpr = 0;
        QSize size;
        QList<QRect> cards;
        bool operator==(const Key &) const = default;
    };
    // The shadows in one colour over the area they reach, kept for the last
    // few colours.
    const QImage &pictureIn(const QColor &color, Key key)
    {
        key.color = color.rgba();
        // Offset and blur come from the palette in force, not from the end whose colour is drawn,
        // so both pictures of a blend get the same area.
        const BoxShadow shadow = SessionCard::shadowOf(*PaletteScope::of(this));
        const qreal sigma = Blur::sigmaOf(shadow.blurRadius);
        // A Gaussian has practically faded out three sigmas away; two more pixels leave some room.
        // A sigma of 8 gives 24 + 2 = 26.
        const int reach = int(std::ceil(3 * sigma)) + 2;
        QRect area;
        for (const QRect &r : key.cards)
            area |= r.translated(shadow.offset.toPoint()).adjusted(-reach, -reach, reach, reach);
        // Set even when the picture is already kept and the painting below does not run, because
        // paintEvent() places the picture by it.
        m_area = area & rect();
        return m_pictures.picture(key, (QSizeF(m_area.size()) * key.dpr).toSize(), key.dpr, [&](QImage &image) {
            image.fill(Qt::transparent);
            QPainter ip(&image);
            ip.translate(-m_area.topLeft());
            for (const QRect &r : key.cards)
                ShadowCache::paintOutside(ip, QRectF(r).translated(shadow.offset), SessionCard::radius, sigma, color,
                                          QRectF(r), SessionCard::radius);
        });
    }

    const std::vector<SessionCard *> &m_cards;
    PictureSlots<Key> m_pictures;
    QRect m_area;
    QImage m_mixed;
};

TextView *centredText(const QString &text, const AppTextStyle &style, TextView::Role role)
{
    auto *view = new TextView(text, style, role);
    view->setWrap(true);
    view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return view;
}

} // namespace

DashboardPage::DashboardPage(BraxApp &app, FloorController &floor, std::function<void(int)> onNavigate,
                             QWidget *parent)
    : QWidget(parent), m_app(app), m_floor(&floor), m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("dashboard-page"));
    // It keeps its content in from the page area's edges itself.
    setProperty(PageStack::bleedProperty, true);
    // Read once: devices added later do not turn this page into the live view.
    m_welcome = floor.devices().empty();
    if (m_welcome)
        buildWelcome();
    else
        buildLive();
}

// The limit itself counts as narrow: 1000 gives two, 1001 gives four. FigureRow takes both its
// height and its card places from this, so the two agree.
int DashboardPage::figuresPerLine(int width)
{
    return width > 1000 ? 4 : 2;
}

// Works out the remaining time once per session, then sorts by it: with 300 s, no end and 60 s
// left, the order is 60, 300, no end. The result points into sessions and is valid only while that
// vector stays unchanged.
std::vector<const SessionRow *> DashboardPage::runningOrder(const std::vector<SessionRow> &sessions,
                                                            const QDateTime &now)
{
    std::vector<std::pair<qint64, const SessionRow *>> keyed;
    keyed.reserve(sessions.size());
    for (const SessionRow &s : sessions)
        keyed.emplace_back(s.remainingSeconds(now).value_or(kUnlimited), &s);
    const std::size_t shown = std::min<std::size_t>(keyed.size(), maxCards);
    // Sorts just the places that are shown: of 15 sessions, the nearest 12. Sessions with equal
    // keys may come out in either order.
    std::partial_sort(keyed.begin(), keyed.begin() + std::ptrdiff_t(shown), keyed.end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const SessionRow *> out;
    out.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        out.push_back(keyed[i].second);
    return out;
}

// Centres one card between two stretches in a scroll area. The live view's parts stay null or
// empty in this mode, which is why rebuild() has to leave at once.
void DashboardPage::buildWelcome()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = newKitScrollArea(this);
    outer->addWidget(scroll);

    auto *body = new QWidget;
    auto *centre = new QVBoxLayout(body);
    const int pad = PageStack::bleed;
    centre->setContentsMargins(pad, pad, pad, pad + 10);
    centre->addStretch(1);
    auto *card = new GlassPanel;
    card->setGlowColor(ColorRef(&LauncherPalette::glow));
    card->setObjectName(QStringLiteral("welcome-card"));
    card->setMaximumWidth(640);
    card->setPadding(QMargins(36, 34, 36, 32));
    QVBoxLayout *column = card->contentLayout();
    column->addWidget(new IconView(QStringLiteral("rocket_launch"), 52, &LauncherPalette::accent), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(centredText(QStringLiteral("به Tavrin Brax خوش آمدی"),
                                  appTextStyle(23, std::nullopt, 1.5).withWeight(900), &LauncherPalette::text));
    column->addSpacing(8);
    column->addWidget(centredText(QStringLiteral("برای شروع، سالنت را در چند ثانیه بچین: تعداد کامپیوترها و "
                                                 "کنسولها و قیمت ساعتی را بنویس تا همهچیز خودکار ساخته شود."),
                                  TextRole::bodyLarge().withHeight(1.9), &LauncherPalette::textMuted));
    column->addSpacing(24);
    m_quickSetup = new PrimaryButton(QStringLiteral("راهاندازی سریع سالن"), [this] { openQuickSetup(); }, 54);
    m_quickSetup->setIcon(QStringLiteral("bolt"));
    m_quickSetup->setObjectName(QStringLiteral("quick-setup"));
    column->addWidget(m_quickSetup);
    column->addSpacing(12);
    m_manual = new GhostButton(QStringLiteral("ترجیح میدهم دستی بسازم"), [this] {
        if (m_onNavigate)
            m_onNavigate(devicesPageIndex);
    }, 50);
    m_manual->setIcon(QStringLiteral("tune"));
    m_manual->setObjectName(QStringLiteral("build-by-hand"));
    column->addWidget(m_manual);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    setKitScrollContent(scroll, body);
    new Reveal(card);
}

// Builds the frame from top to bottom and ends with rebuild(), which needs the figures, title,
// card box and idle panel to exist and adds the session cards itself.
void DashboardPage::buildLive()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = newKitScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboard-scroll"));
    outer->addWidget(scroll);

    auto *body = new LiveBody(m_cards);
    auto *column = new QVBoxLayout(body);
    const int pad = PageStack::bleed;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);

    // The body is given as parent right away, because add() passes the cards on to the row's
    // parent.
    auto *figures = new FigureRow(body);
    const auto figure = [&](const char *icon, const QString &label, ColorRef color) {
        auto *card = new KpiCard(QString::fromLatin1(icon), label, QString(), QString(), color);
        figures->add(card);
        m_figures.push_back(card);
    };
    // The order of these four calls fixes the indexes 0 to 3 by which rebuild() fills the figures.
    figure("check_circle", QStringLiteral("دستگاه آزاد"), &LauncherPalette::success);
    figure("sports_esports", QStringLiteral("در حال بازی"), &LauncherPalette::accent);
    figure("payments", QStringLiteral("درآمد امروز"), &LauncherPalette::accentDeep);
    figure("schedule", QStringLiteral("زمان بازی امروز"), &LauncherPalette::warning);
    column->addWidget(figures);
    column->addSpacing(22);

    auto *toFloor = new GhostButton(QStringLiteral("نقشهٔ سالن"), [this] {
        if (m_onNavigate)
            m_onNavigate(floorPageIndex);
    }, 42);
    toFloor->setIcon(QStringLiteral("grid_view"));
    toFloor->setObjectName(QStringLiteral("to-floor"));
    m_title = new SectionTitle(QStringLiteral("نشستهای در جریان"), QStringLiteral("الان کسی بازی نمیکند"), toFloor);
    column->addWidget(m_title);
    column->addSpacing(12);

    m_cardsBox = new QWidget;
    m_cardsBox->setObjectName(QStringLiteral("session-cards"));
    new FlowLayout(m_cardsBox, 12, 12);
    column->addWidget(m_cardsBox);

    auto *idle = new GlassPanel;
    idle->setObjectName(QStringLiteral("no-sessions"));
    idle->setPadding(QMargins(20, 18, 20, 18));
    auto *idleRow = new QHBoxLayout;
    idleRow->setSpacing(12);
    idleRow->addWidget(new IconView(QStringLiteral("dark_mode"), 24, &LauncherPalette::textMuted));
    auto *idleText = new TextView(QStringLiteral("برای شروع نشست از «نقشهٔ سالن» روی یک دستگاه آزاد کلیک کن."),
                                  TextRole::bodyLarge().withHeight(1.7), &LauncherPalette::textMuted);
    idleText->setWrap(true);
    idleRow->addWidget(idleText, 1);
    idle->contentLayout()->addLayout(idleRow);
    m_idle = idle;
    column->addWidget(idle);

    // makeLivePanel() dereferences both the live link and the selected gamenet, so both are tested
    // first. The choice is made once, while building.
    if (QWidget *live = m_app.liveSync() && m_app.gate().selected() ? makeLivePanel() : nullptr) {
        column->addSpacing(22);
        column->addWidget(live);
    }
    column->addSpacing(20 - pad);
    column->addStretch(1);
    setKitScrollContent(scroll, body);

    connect(m_floor, &FloorController::changed, this, [this] { callSafely("DashboardPage", [this] { rebuild(); }); });
    connect(m_floor, &FloorController::nowChanged, this,
            [this] { callSafely("DashboardPage", [this] { rebuild(); }); });
    rebuild();
}

// The live link's card, over the open gamenet.
QWidget *DashboardPage::makeLivePanel()
{
    return new LivePanel(*m_app.liveSync(), m_app.openGamenetId(), m_app.gate().selected()->name);
}

// Updates the widgets in place, since it runs on each clock tick: the figures, then the session
// cards, then the choice between cards and idle panel. The m_floor check covers a controller
// destroyed before the page.
void DashboardPage::rebuild()
{
    if (m_welcome || !m_floor)
        return;
    FloorController &floor = *m_floor;
    const QDateTime now = floor.now();
    const QDateTime midnight = now.date().startOfDay();
    const DayStats day = floor.store().dayStats(midnight, midnight.addSecs(86400));
    const std::vector<SessionRow> &open = floor.sessions();

    const auto setFigure = [](KpiCard *card, const QString &value, const QString &sub) {
        if (card->value() != value)
            card->setValue(value);
        if (card->sub() != sub)
            card->setSub(sub);
    };
    setFigure(m_figures[0], faDigits(floor.freeCount()) + QStringLiteral(" از ") + faDigits(qint64(floor.devices().size())),
              QString());
    setFigure(m_figures[1], faDigits(qint64(open.size())), formatToman(floor.liveTotal()));
    setFigure(m_figures[2], formatToman(day.revenue), faDigits(day.sessions) + QStringLiteral(" نشست بستهشده"));
    setFigure(m_figures[3], formatDuration(day.minutes * 60), QString());

    m_title->subtitleView()->setText(open.empty() ? QStringLiteral("الان کسی بازی نمیکند")
                                                  : QStringLiteral("به ترتیب نزدیکترین پایان"));

    // Points into the floor's sessions, so nothing in the loop below may make the floor reload.
    const std::vector<const SessionRow *> order = runningOrder(open, now);
    auto *flow = static_cast<FlowLayout *>(m_cardsBox->layout());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const SessionRow &s = *order[i];
        // Stays empty when the session's device is not in the list; the card then gets a general
        // name and no device.
        std::optional<Device> device;
        for (const Device &d : floor.devices())
            if (d.id == s.deviceId) {
                device = d;
                break;
            }
        const QString name = device ? device->name : QStringLiteral("دستگاه");
        // Cards belong to places, not to sessions: card i shows whichever session is i-th now. A
        // kept card is therefore filled anew, and another is made only when there are too few.
        if (i < m_cards.size()) {
            m_cards[i]->set(name, s, now, device);
        } else {
            auto *card = new SessionCard(name, s, now, device, m_cardsBox);
            flow->addWidget(card);
            m_cards.push_back(card);
        }
        // The tap keeps the id, as the row itself may be replaced before it comes. Reused cards
        // need it set again, or they would open an earlier session's device.
        const qint64 deviceId = s.deviceId;
        m_cards[i]->setOnTap([this, deviceId] { openDevice(deviceId); });
        m_cards[i]->setVisible(true);
    }
    // Surplus cards are hidden and kept for later: going from 5 sessions to 3 hides cards 3 and 4.
    for (std::size_t i = order.size(); i < m_cards.size(); ++i)
        m_cards[i]->setVisible(false);
    m_cardsBox->setVisible(!order.empty());
    m_idle->setVisible(order.empty());
}

std::vector<SessionCard *> DashboardPage::sessionCards() const
{
    std::vector<SessionCard *> out;
    for (SessionCard *card : m_cards)
        if (!card->isHidden())
            out.push_back(card);
    return out;
}

// Looks the device up in the current list, so a tap on one that is gone by now does nothing.
void DashboardPage::openDevice(qint64 deviceId)
{
    if (!m_floor)
        return;
    for (const Device &d : m_floor->devices()) {
        if (d.id == deviceId) {
            showDeviceDashboard(this, *m_floor, d, nullptr);
            return;
        }
    }
}

// The dialog's answer may come after the page is gone, so the callback holds a guarded pointer. On
// success the floor reads the new devices before the floor page is opened.
void DashboardPage::openQuickSetup()
{
    if (!m_floor)
        return;
    QPointer<DashboardPage> self(this);
    showQuickSetupDialog(this, m_floor->store(), [self](bool created) {
        if (!created || !self || !self->m_floor)
            return;
        self->m_floor->reload();
        // Tested again because reload() may set off handlers that destroy this page.
        if (self && self->m_onNavigate)
            self->m_onNavigate(floorPageIndex);
    });
}
