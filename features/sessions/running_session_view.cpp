/*
 * Shows a running session and carries the user's changes to the store. Each tick takes the floor
 * clock's time, turns the held device and session rows into finished texts through figuresOf, and
 * hands them to a card that only measures and paints; on a console it also brings the game picker
 * and games list up to date. Pause, controllers, extensions and game choice go the other way,
 * through change, which runs a store call under the floor controller and toasts a refusal. The
 * held rows are not altered there: new ones come in through setSession, which rebuilds the
 * controls and ticks.
 */
#include "features/sessions/running_session_view.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/pricing.h"
#include "core/store.h"
#include "features/common/text_format.h"
#include "features/hall/device_tile.h"
#include "features/sessions/buffet_block.h"
#include "features/sessions/device_session_panel.h"
#include "features/sessions/game_picker.h"
#include "features/sessions/session_games_list.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/divider.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// sizeHint and paintEvent both take their line heights from these style functions, so a change to
// one moves the drawn text and the card's height together.
AppTextStyle stateStyle()
{
    return TextRole::blockTitle();
}
AppTextStyle clockStyle()
{
    return appTextStyle(40).withWeight(900).withHeight(1.2);
}
AppTextStyle captionStyle()
{
    return TextRole::bodySmall().withHeight(1.5);
}
AppTextStyle amountStyle()
{
    return appTextStyle(26).withWeight(900).withHeight(1.3);
}
AppTextStyle lineStyle()
{
    return TextRole::body();
}

// The inset on all four sides: sizeHint counts it twice for the height, and paintEvent starts the
// first row at it and takes it off both ends of the width.
constexpr int kPad = 18;

} // namespace

// The card of the running session: state, clock, caption, amount and the
// session's facts, centred, tinted with the state's colour.
class LiveSessionCard : public QWidget
{
public:
    explicit LiveSessionCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("liveCard"));
        // The height is fixed to sizeHint, so the layout learns of a new height only through
        // updateGeometry in setFigures.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setFigures(const LiveFigures &figures)
    {
        // The old count has to be read before m_f is replaced. When the first buffet line arrives,
        // split turns from empty to set and the count goes, say, from 1 to 2, so the layout is
        // asked for a taller card. A tick that only changes texts costs a repaint and no new
        // layout.
        const bool reshaped = lineCount() != lineCount(figures);
        m_f = figures;
        if (reshaped)
            updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Adds up the rows that paintEvent draws, with the same gaps of 6 after the state and 8
        // after the caption, so a gap or row changed in one must be changed in the other. The sum
        // is rounded up, or a fractional line height would cut the last row.
        qreal h = 2 * kPad + stateStyle().lineHeight() + 6 + clockStyle().lineHeight() + captionStyle().lineHeight() +
                  8 + amountStyle().lineHeight() + lineCount() * lineStyle().lineHeight();
        return QSize(360, int(std::ceil(h)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        const QColor c = DeviceTile::stateColor(*pal, m_f.state);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(PaletteColor::withOpacity(c, 0.5), 1.2));
        p.setBrush(PaletteColor::withOpacity(c, 0.12));
        // Drawn in by 0.6, half the pen's 1.2: the pen is centred on the path, and its outer half
        // would otherwise fall outside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 22, 22);

        qreal y = kPad;
        const qreal w = width() - 2 * kPad;
        KitText::Options centre;
        centre.align = Qt::AlignHCenter | Qt::AlignVCenter;
        // State: the icon before the label, the pair centred.
        const AppTextStyle ss = stateStyle();
        const qreal labelW = KitText::measure(m_f.stateLabel, ss).width();
        // Icon 22, gap 8, then the label. On a card 360 wide with a label of 70, the pair is 100
        // wide and starts at 130. Left to right, the icon sits at 130 and the label at 160; right
        // to left, the label sits at 130 and the icon at 208.
        const qreal pairW = 22 + 8 + labelW;
        const qreal left = (width() - pairW) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF iconBox(rtl ? left + pairW - 22 : left, y, 22, ss.lineHeight());
        const QRectF labelBox(rtl ? left : left + 30, y, labelW + 2, ss.lineHeight());
        Icons::paint(p, iconBox, DeviceTile::stateIcon(m_f.state), 22, c);
        KitText::paint(p, labelBox, m_f.stateLabel, ss, c, centre);
        y += ss.lineHeight() + 6;

        // The clock reads left to right in every layout.
        KitText::Options clock = centre;
        clock.direction = Qt::LeftToRight;
        KitText::paint(p, QRectF(kPad, y, w, clockStyle().lineHeight()), m_f.clock, clockStyle(), pal->text, clock);
        y += clockStyle().lineHeight();
        KitText::paint(p, QRectF(kPad, y, w, captionStyle().lineHeight()), m_f.caption, captionStyle(),
                       pal->textMuted, centre);
        y += captionStyle().lineHeight() + 8;
        KitText::paint(p, QRectF(kPad, y, w, amountStyle().lineHeight()), m_f.amount, amountStyle(), pal->accent,
                       centre);
        y += amountStyle().lineHeight();
        // An empty line takes no height, so the later ones move up. The test matches lineCount,
        // which keeps the drawn rows equal to the reserved height; another line would have to be
        // added in both.
        for (const QString *line : {&m_f.split, &m_f.facts, &m_f.controllers, &m_f.played}) {
            if (line->isEmpty())
                continue;
            KitText::paint(p, QRectF(kPad, y, w, lineStyle().lineHeight()), *line, lineStyle(), pal->textMuted, centre);
            y += lineStyle().lineHeight();
        }
    }

private:
    // Takes the figures as a parameter so that setFigures can count the incoming ones before
    // storing them.
    static int lineCount(const LiveFigures &f)
    {
        return int(!f.split.isEmpty()) + int(!f.facts.isEmpty()) + int(!f.controllers.isEmpty()) +
               int(!f.played.isEmpty());
    }
    int lineCount() const { return lineCount(m_f); }

    LiveFigures m_f;
};

// All texts come from the same t, so clock, caption and amount agree with each other. Being
// static, it needs no view to compute the figures of a session.
LiveFigures RunningSessionView::figuresOf(const Device &device, const SessionRow &session, const QDateTime &t)
{
    LiveFigures f;
    f.state = deviceStateOf(device, &session, t);
    f.stateLabel = label(f.state);
    const qint64 played = session.playedSeconds(t);
    const std::optional<qint64> remaining = session.remainingSeconds(t);
    // Counts down while at least one second is left; otherwise, and without a limit, it shows the
    // played time. With remaining at 90 the clock shows 90 s; at -100 it shows the played time and
    // the caption gives the overrun as 100 s. The caption below must keep the same >= 1 test, or
    // it would name the wrong quantity.
    f.clock = formatHms(remaining && *remaining >= 1 ? *remaining : played);
    if (!remaining)
        f.caption = QStringLiteral("زمان بازی");
    else if (*remaining >= 1)
        f.caption = QStringLiteral("زمان باقیمانده");
    else
        f.caption = QStringLiteral("از سقف زمان گذشته: ") + formatHms(-*remaining);
    f.amount = formatToman(session.amountAt(t));
    if (session.itemsTotal > 0)
        f.split = QStringLiteral("زمان ") + formatToman(session.timeCost(t)) + QStringLiteral(" + خوراکی ") +
                  formatToman(session.itemsTotal);
    f.facts = session.tariff.name + QStringLiteral("، شروع ") + formatHm(session.startedAt);
    // A missing and an empty customer name are both skipped, so the line does not end in a bare
    // comma.
    if (session.customer && !session.customer->isEmpty())
        f.facts += QStringLiteral("، ") + *session.customer;
    if (session.tariff.hasControllerRates()) {
        const int n = session.controllersNow();
        f.controllers = faDigits(QString::number(n)) + QStringLiteral(" دسته: ") +
                        formatToman(session.tariff.rateFor(n)) + QStringLiteral(" در ساعت");
    }
    // With a limit the clock may be showing the time left, so the played time gets its own line;
    // without one the clock already shows it.
    if (session.limitMinutes)
        f.played = QStringLiteral("بازیشده: ") + formatDuration(played);
    return f;
}

// The panel and the floor are held by reference and must outlive this view, while the device and
// session rows are copied.
RunningSessionView::RunningSessionView(DeviceSessionPanel &panel, FloorController &floor, const Device &device,
                                       const SessionRow &session, QWidget *parent)
    : QWidget(parent), m_panel(panel), m_floor(floor), m_device(device), m_session(session)
{
    setObjectName(QStringLiteral("runningView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_card = new LiveSessionCard(this);
    column->addWidget(m_card);

    m_controlArea = new QWidget(this);
    m_controls = new FlowLayout(m_controlArea, 8, 8);
    column->addWidget(m_controlArea);

    // The picker, divider and list are created together or not at all, because tick tests m_picker
    // alone for all three. For other kinds of device gamePicker() and gamesList() return null.
    if (device.kind == DeviceKind::console) {
        m_gameBlock = new QWidget(this);
        m_gameBlock->setObjectName(QStringLiteral("gameBlock"));
        auto *games = new QVBoxLayout(m_gameBlock);
        games->setContentsMargins(0, 0, 0, 0);
        games->setSpacing(10);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(8);
        heading->addWidget(new IconView(QStringLiteral("sports_esports"), 20, &LauncherPalette::accent, m_gameBlock));
        heading->addWidget(new TextView(QStringLiteral("بازی روی کنسول"),
                                        TextRole::blockTitle(), &LauncherPalette::text,
                                        m_gameBlock),
                           1);
        games->addLayout(heading);
        m_picker = new GamePicker(floor, std::nullopt, [this](const std::optional<QString> &name) { pickGame(name); },
                                  true, 14, m_gameBlock);
        games->addWidget(m_picker);
        m_gamesDivider = new Divider(Qt::Horizontal, m_gameBlock);
        games->addWidget(m_gamesDivider);
        // Starts at 0 played seconds; the tick that ends the constructor refreshes it with the
        // real figure.
        m_games = new SessionGamesList(floor, session.id, 0, m_gameBlock);
        games->addWidget(m_games);
        column->addWidget(m_gameBlock);
    }

    // A failed read is logged and leaves m_items empty, so the rest of the view is still built.
    try {
        m_items = floor.store().sessionItems(session.id);
    } catch (const std::exception &e) {
        qWarning("session lines failed: %s", e.what());
    }
    // The buffet block gets a callback that holds the panel weakly: a message that arrives after
    // the panel is gone is dropped.
    QPointer<DeviceSessionPanel> owner(&panel);
    m_buffet = new BuffetBlock(floor, session, m_items, [owner](const QString &message) {
        if (owner)
            owner->toast(message);
    }, this);
    column->addWidget(m_buffet);

    // The members are read at the press, so the bill opens for the rows last given to setSession,
    // not for those of construction.
    auto *bill = new PrimaryButton(QStringLiteral("پایان نشست و محاسبه"), [this] {
        m_panel.openBill(m_device, m_session);
    }, 52, this);
    bill->setIcon(QStringLiteral("stop"));
    bill->setObjectName(QStringLiteral("openBill"));
    column->addWidget(bill);

    rebuildControls();
    tick();
}

// Expects the same session on the same kind of device: the games list keeps its session id from
// construction, and the game block is neither added nor removed here. The rows are stored first
// because rebuildControls and tick read the members. If reading the lines throws, m_items keeps
// the earlier ones, as the assignment is not reached.
void RunningSessionView::setSession(const Device &device, const SessionRow &session)
{
    m_device = device;
    m_session = session;
    try {
        m_items = m_floor.store().sessionItems(session.id);
    } catch (const std::exception &e) {
        qWarning("session lines failed: %s", e.what());
    }
    m_buffet->setSession(session, m_items);
    rebuildControls();
    tick();
}

void RunningSessionView::tick()
{
    // One instant serves the card and the games list, so the open game is measured up to the same
    // second of play that the card uses.
    const QDateTime t = m_floor.now();
    m_figures = figuresOf(m_device, m_session, t);
    m_card->setFigures(m_figures);
    if (!m_picker)
        return;
    // Stays empty both when the store has no current game and when the read fails; the picker is
    // then told that there is none.
    std::optional<QString> current;
    try {
        if (const std::optional<GamePlay> play = m_floor.store().currentGame(m_session.id))
            current = play->game;
    } catch (const std::exception &e) {
        qWarning("current game failed: %s", e.what());
    }
    m_picker->follow(current);
    m_games->refresh(m_session.playedSeconds(t));
    // Has to follow refresh, which reloads plays(); before it, the divider would lag a tick behind
    // the list.
    m_gamesDivider->setVisible(!m_games->plays().empty());
}

// The id, the controller and a weak pointer to the panel become locals first, and no member is
// touched after run. That keeps the toast working even if the change leads the panel to replace
// this view. An empty result from run means that there is nothing to report.
void RunningSessionView::change(const std::function<void(qint64 sessionId)> &action)
{
    const qint64 id = m_session.id;
    FloorController &floor = m_floor;
    QPointer<DeviceSessionPanel> owner(&m_panel);
    const std::optional<QString> refused = floor.run([&] { action(id); });
    if (refused && owner)
        owner->toast(*refused);
}

void RunningSessionView::pickGame(const std::optional<QString> &name)
{
    // A cleared choice goes to the store as an empty name.
    change([this, name](qint64 id) { m_floor.store().setSessionGame(id, name.value_or(QString())); });
}

void RunningSessionView::rebuildControls()
{
    // The old buttons go first, and the new set is chosen from m_session, so this has to run after
    // each change of it.
    m_controls->clear();
    const auto button = [this](const QString &label, const QString &icon, const QString &key,
                               std::function<void()> action) {
        auto *b = new GhostButton(label, std::move(action), 44, m_controlArea);
        b->setIcon(icon);
        b->setObjectName(key);
        m_controls->addWidget(b);
    };
    // A reference to the controller's store: the lambdas below capture the store itself and stay
    // valid after this function returns.
    BraxStore &store = m_floor.store();
    if (m_session.status == SessionStatus::paused)
        button(QStringLiteral("ادامه"), QStringLiteral("play_arrow"), QStringLiteral("resume"),
               [this, &store] { change([&store](qint64 id) { store.resumeSession(id); }); });
    else
        button(QStringLiteral("توقف موقت"), QStringLiteral("pause"), QStringLiteral("pause"),
               [this, &store] { change([&store](qint64 id) { store.pauseSession(id); }); });
    if (m_session.tariff.hasControllerRates()) {
        const int now = m_session.controllersNow();
        // One button for each other count: with a maximum of 4 and 2 in use, they are ctrl-1,
        // ctrl-3 and ctrl-4. n is captured by value because the loop variable is gone by the time
        // of a press.
        for (int n = 1; n <= m_session.tariff.maxControllers(); ++n) {
            if (n == now)
                continue;
            button(faDigits(QString::number(n)) + QStringLiteral(" دسته"), QStringLiteral("sports_esports"),
                   QStringLiteral("ctrl-%1").arg(n),
                   [this, &store, n] { change([&store, n](qint64 id) { store.setControllers(id, n); }); });
        }
    }
    button(QStringLiteral("+۳۰ دقیقه"), QStringLiteral("timer"), QStringLiteral("extend-30"),
           [this, &store] { change([&store](qint64 id) { store.extendSession(id, 30); }); });
    button(QStringLiteral("+۱ ساعت"), QStringLiteral("timer"), QStringLiteral("extend-60"),
           [this, &store] { change([&store](qint64 id) { store.extendSession(id, 60); }); });
    // Handed to the panel instead of going through change, so no refusal is toasted from here.
    button(QStringLiteral("انتقال به دستگاه دیگر"), QStringLiteral("swap_horiz"), QStringLiteral("transfer"),
           [this] { m_panel.transferSession(); });
}
