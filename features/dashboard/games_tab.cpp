/*
 * Shows what is being played on a console, play statistics over a period, and the list of games on
 * offer. The constructor lays out the lasting frame once; rebuild then refills the sections from
 * the store and from the filter choices held in the shared dashboard state. The filter chips write
 * those choices, while adding or removing a game writes to the store, and both then request a
 * rebuild instead of changing widgets directly. The session card is kept while its session stays
 * the same, whereas the statistics and the chips are made anew.
 */
#include "features/dashboard/games_tab.h"

#include "core/device_report.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "core/store_exception.h"
#include "features/common/editor_field.h"
#include "features/common/filled_button.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_stat.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/dashboard/game_chip.h"
#include "features/dashboard/share_bar.h"
#include "features/sessions/game_picker.h"
#include "features/sessions/session_games_list.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/divider.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPad = 20;
// Shown for failures that are not a StoreException, which brings its own message.
const QString kFailed = QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن");

// The view is made without a parent; the layout it is added to gives it one.
TextView *mutedText(const QString &text, const AppTextStyle &style = TextRole::body())
{
    auto *view = new TextView(text, style, &LauncherPalette::textMuted);
    view->setWrap(true);
    return view;
}

} // namespace

// Creates the parts that outlast a rebuild and leaves them empty. The session card is not among
// them, since it exists only while a session does; its slot reserves the place at the top of the
// column.
GamesTab::GamesTab(DeviceDashboardState &state, QWidget *parent) : DashTabBody(state, parent)
{
    setObjectName(QStringLiteral("gamesTab"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kPad, kPad, kPad, 24);
    m_column->setSpacing(14);

    m_sessionSlot = new QWidget(this);
    m_sessionLayout = new QVBoxLayout(m_sessionSlot);
    m_sessionLayout->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_sessionSlot);

    m_period = new QWidget(this);
    m_periodFlow = new FlowLayout(m_period, 8, 8);
    m_periodFlow->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_period);

    // The empty widget is a placeholder body, which buildStats replaces on the first rebuild.
    m_statsCard = new DashCard(QStringLiteral("leaderboard"), QStringLiteral("آمار بازیها"), new QWidget);
    m_statsCard->setObjectName(QStringLiteral("statsCard"));
    m_column->addWidget(m_statsCard);

    auto *catalogue = new QWidget;
    auto *catCol = new QVBoxLayout(catalogue);
    catCol->setContentsMargins(0, 0, 0, 0);
    catCol->setSpacing(12);
    catCol->addWidget(mutedText(QStringLiteral("این بازیها هنگام ثبت بازیِ نشست بهصورت دکمهٔ آماده نشان داده میشوند. با ✕ "
                                               "از فهرست برداشته میشوند؛ آمار قبلی میماند.")));
    m_catalogueChips = new QWidget;
    m_catalogueFlow = new FlowLayout(m_catalogueChips, 8, 8);
    m_catalogueFlow->setContentsMargins(0, 0, 0, 0);
    catCol->addWidget(m_catalogueChips);
    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(10);
    // The field edits the state's gameEditor, and addGame reads the text from that editor rather
    // than from the widget. The field's callback and the button below therefore lead to the same
    // result.
    m_field = DeviceDashboardState::textField(m_state.gameEditor(), QStringLiteral("افزودن بازی به فهرست (مثلاً FIFA 24)"),
                                              0, [this] { addGame(); });
    m_field->setObjectName(QStringLiteral("gameField"));
    addRow->addWidget(m_field, 1);
    // The style is a callback, so the palette is looked up when the button asks for it and not
    // fixed at construction.
    auto *add = new FilledButton(QStringLiteral("افزودن"), TextRole::buttonLabel(), [this] {
        const PalettePtr pal = PaletteScope::of(this);
        return dialogButtonStyle(pal->accent, pal->onAccent, 14, QSizeF(88, 42));
    });
    add->setObjectName(QStringLiteral("addGame"));
    add->setOnTap([this] { addGame(); });
    addRow->addWidget(add);
    catCol->addLayout(addRow);
    auto *catCard = new DashCard(QStringLiteral("library_add"), QStringLiteral("فهرست بازیها"), catalogue, nullptr,
                                 ColorRef(&LauncherPalette::accentDeep));
    catCard->setObjectName(QStringLiteral("catalogueCard"));
    m_column->addWidget(catCard);
    // The stretch takes the spare height, which keeps the cards at their own height at the top.
    m_column->addStretch(1);
}

// Each section catches and logs a std::exception from its own store reads, so one failed query
// does not keep the later sections from being filled. The width is not used here.
void GamesTab::rebuild(const Device &device, int)
{
    buildSession(device);
    buildPeriod();
    buildStats(device);
    buildCatalogue();
}

// Reuses the card as long as the session id is unchanged. Going from session 7 to 8, or from 7 to
// none, drops the card; a rebuild within session 7 keeps it and only updates its contents.
void GamesTab::buildSession(const Device &device)
{
    FloorController &floor = m_state.floor();
    const SessionRow *session = floor.sessionOf(device.id);
    const std::optional<qint64> id = session ? std::optional<qint64>(session->id) : std::nullopt;
    if (id != m_sessionId && m_sessionCard) {
        m_sessionLayout->removeWidget(m_sessionCard);
        // deleteLater waits for the event loop, so the card is hidden at once. The picker and the
        // plays slot live inside the card, so their pointers must be cleared with it or they would
        // dangle.
        m_sessionCard->hide();
        m_sessionCard->deleteLater();
        m_sessionCard = nullptr;
        m_picker = nullptr;
        m_playsSlot = nullptr;
    }
    // Stored before the early return, so that pickGame finds no id once the session has ended.
    m_sessionId = id;
    m_sessionSlot->setVisible(bool(session));
    if (!session)
        return;
    // If a read throws, whatever was not yet read stays empty and the card is still shown. A
    // failure in sessionGames keeps the current game that was read before it.
    std::optional<QString> current;
    std::vector<GamePlay> plays;
    try {
        if (const std::optional<GamePlay> play = floor.store().currentGame(session->id))
            current = play->game;
        plays = floor.store().sessionGames(session->id);
    } catch (const std::exception &e) {
        qWarning("dashboard: session games: %s", e.what());
    }
    if (!m_sessionCard) {
        auto *body = new QWidget;
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        m_picker = new GamePicker(floor, current, [this](const std::optional<QString> &name) { pickGame(name); });
        col->addWidget(m_picker);
        m_playsSlot = new QWidget;
        auto *plays = new QVBoxLayout(m_playsSlot);
        plays->setContentsMargins(0, 0, 0, 0);
        plays->setSpacing(10);
        col->addWidget(m_playsSlot);
        m_sessionCard = new DashCard(QStringLiteral("play_circle"), QStringLiteral("بازی فعلی این نشست"), body, nullptr,
                                     ColorRef(&LauncherPalette::success));
        m_sessionCard->setObjectName(QStringLiteral("sessionGameCard"));
        m_sessionLayout->addWidget(m_sessionCard);
    } else {
        // The existing picker is told the current game rather than being replaced.
        m_picker->follow(current);
    }
    // The list of plays is made again; the picker and its field stay.
    auto *layout = static_cast<QVBoxLayout *>(m_playsSlot->layout());
    // takeAt hands over the layout item but not its widget, so both have to be freed. The widget
    // goes through deleteLater, because a rebuild may have been started from one of its own
    // signals.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // With no plays the slot is hidden too, so the column leaves no gap for it.
    m_playsSlot->setVisible(!plays.empty());
    if (!plays.empty()) {
        layout->addWidget(new Divider);
        auto *list = new SessionGamesList(floor, session->id, session->playedSeconds(floor.now()));
        list->setObjectName(QStringLiteral("sessionGamesList"));
        layout->addWidget(list);
    }
}

// Makes the chips again so that their selected marks follow the state. The period and the console
// scope are two independent choices in one flow.
void GamesTab::buildPeriod()
{
    m_periodFlow->clear();
    auto chip = [this](const QString &label, bool selected, std::function<void()> onTap, const QString &name) {
        // The choice is stored before the rebuild is requested, so the new chips and statistics
        // already read it.
        auto *c = new OptionChip(label, selected, [this, onTap = std::move(onTap)] {
            onTap();
            m_state.requestRebuild();
        });
        c->setObjectName(name);
        m_periodFlow->addWidget(c);
    };
    struct Period
    {
        const char *label;
        int days;
    };
    // A gamesDays other than 1, 7 or 30 leaves the three period chips unselected.
    for (const Period p : {Period{"امروز", 1}, Period{"۷ روز", 7}, Period{"۳۰ روز", 30}}) {
        const int days = p.days;
        chip(QString::fromUtf8(p.label), m_state.gamesDays == days, [this, days] { m_state.gamesDays = days; },
             QStringLiteral("days-%1").arg(days));
    }
    // An empty 16-pixel widget sets the period chips apart from the console chips, as the flow
    // itself has one even spacing.
    auto *gap = new QWidget;
    gap->setFixedSize(16, 1);
    m_periodFlow->addWidget(gap);
    chip(QStringLiteral("همین کنسول"), !m_state.allConsoles, [this] { m_state.allConsoles = false; },
         QStringLiteral("thisConsole"));
    chip(QStringLiteral("همهٔ کنسولها"), m_state.allConsoles, [this] { m_state.allConsoles = true; },
         QStringLiteral("allConsoles"));
}

// Builds a whole new body and gives it to the card at the end. m_statLines is filled alongside
// with the same text as the rows, and stays empty when there are no statistics.
void GamesTab::buildStats(const Device &device)
{
    m_statLines.clear();
    FloorController &floor = m_state.floor();
    const QDateTime now = floor.now();
    // Counts calendar days including today. With gamesDays 7 at 15:00 on the 10th, 6 days are
    // taken off and the period starts at midnight on the 4th; with 1 it starts at midnight today.
    const QDateTime from = startOfLocalDay(now).addDays(-(m_state.gamesDays - 1));
    // The end lies 24 hours past now, so plays up to this moment fall inside the period. The real
    // time is passed separately as now.
    const QDateTime to = now.addSecs(86400);
    std::vector<GameStat> stats;
    try {
        // No device id means all consoles.
        stats = floor.store().gameStats(from, to, now,
                                        m_state.allConsoles ? std::nullopt : std::optional<qint64>(device.id));
    } catch (const std::exception &e) {
        qWarning("dashboard: game stats: %s", e.what());
    }
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // A failed read ends here as well, since stats is then still empty.
    if (stats.empty()) {
        auto *empty = mutedText(QStringLiteral("در این بازه بازیای ثبت نشده"));
        empty->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        empty->setObjectName(QStringLiteral("statsEmpty"));
        col->addWidget(empty);
        m_statsCard->setBody(body);
        return;
    }
    // Bar lengths are relative to the first entry, which relies on the store returning the longest
    // played game first. With 7200 and 1800 seconds the bars are 1.0 and 0.25. The lower bound of
    // 1 prevents a division by zero when the first entry has no seconds.
    const qint64 top = std::max<qint64>(1, stats.front().seconds);
    qint64 total = 0;
    for (const GameStat &s : stats)
        total += s.seconds;
    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    figures->addWidget(new DashStat(QStringLiteral("زمان بازیِ ثبتشده"), formatPlayDuration(total), QString(),
                                    std::nullopt, QStringLiteral("timer")),
                       1);
    figures->addWidget(new DashStat(QStringLiteral("تعداد بازی"), faDigits(QString::number(stats.size())), QString(),
                                    std::nullopt, QStringLiteral("sports_esports")),
                       1);
    figures->addWidget(new DashStat(QStringLiteral("محبوبترین"), stats.front().game, QString(),
                                    ColorRef(&LauncherPalette::accent), QStringLiteral("emoji_events")),
                       1);
    col->addLayout(figures);
    col->addSpacing(4);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const GameStat &s = stats[i];
        // The first row alone gets the warning colour, on its rank and on its bar.
        const bool first = i == 0;
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        auto *rank = new TextView(faDigits(QString::number(i + 1)), TextRole::figure(),
                                  first ? &LauncherPalette::warning : &LauncherPalette::textMuted);
        rank->setFixedWidth(22);
        line->addWidget(rank, 0, Qt::AlignTop);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(6);
        auto *top_ = new QHBoxLayout;
        top_->setSpacing(8);
        auto *name = new TextView(s.game, TextRole::lineTitle(), &LauncherPalette::text);
        name->setWrap(true);
        name->setMaxLines(2);
        top_->addWidget(name, 1);
        // The Persian comma, not a dot, beside a figure.
        const QString figuresText = formatPlayDuration(s.seconds) + QStringLiteral("، ") +
                                    faDigits(QString::number(s.sessions)) + QStringLiteral(" نشست");
        auto *info = new TextView(figuresText, TextRole::bodySmall(), &LauncherPalette::textMuted);
        top_->addWidget(info, 0, Qt::AlignTop);
        middle->addLayout(top_);
        middle->addWidget(new ShareBar(double(s.seconds) / double(top),
                                       first ? ColorRef(&LauncherPalette::warning) : ColorRef(&LauncherPalette::accent),
                                       8));
        line->addLayout(middle, 1);
        // Revenue below 1, zero included, is shown as a dash.
        const QString revenue = s.revenue < 1 ? QStringLiteral("—") : formatToman(s.revenue);
        auto *money = new TextView(revenue, TextRole::bodyStrong(), &LauncherPalette::text);
        money->setToolTip(QStringLiteral("درآمد تقریبی زمان بازی (سهم زمانی از مبلغ نشستهای بستهشده)"));
        // A widget that is transparent for mouse events would never show its tooltip, so the
        // attribute is switched off explicitly.
        money->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        line->addWidget(money, 0, Qt::AlignTop);
        col->addLayout(line);
        m_statLines << s.game + QStringLiteral(" | ") + figuresText + QStringLiteral(" | ") + revenue;
    }
    m_statsCard->setBody(body);
}

// m_catalogue lists the names in the order of the chips. When the read fails or finds nothing, it
// stays empty and a note takes the chips' place.
void GamesTab::buildCatalogue()
{
    m_catalogue.clear();
    m_catalogueFlow->clear();
    std::vector<ConsoleGame> games;
    try {
        games = m_state.floor().store().consoleGames();
    } catch (const std::exception &e) {
        qWarning("dashboard: console games: %s", e.what());
    }
    if (games.empty()) {
        auto *empty = mutedText(QStringLiteral("هنوز بازیای در فهرست نیست"));
        empty->setObjectName(QStringLiteral("catalogueEmpty"));
        m_catalogueFlow->addWidget(empty);
        return;
    }
    for (const ConsoleGame &g : games) {
        // The id is copied into the callback, because the games vector is gone by the time a chip
        // is pressed.
        const qint64 id = g.id;
        auto *chip = new GameChip(g.name, [this, id] { deleteGame(id); });
        chip->setObjectName(QStringLiteral("game-%1").arg(id));
        m_catalogueFlow->addWidget(chip);
        m_catalogue << g.name;
    }
}

// Does nothing without a running session. When no name is given, the store receives an empty
// string as the game.
void GamesTab::pickGame(const std::optional<QString> &name)
{
    if (!m_sessionId)
        return;
    const qint64 session = *m_sessionId;
    const QString game = name.value_or(QString());
    BraxStore &store = m_state.floor().store();
    // The lambda holds references to locals of this method, so it must run before runAndReport
    // returns.
    m_state.runAndReport([&] { store.setSessionGame(session, game); });
}

// Archives the game rather than erasing it. The rebuild is requested after a failure too, so the
// chips again show what the store holds.
void GamesTab::deleteGame(qint64 gameId)
{
    try {
        m_state.floor().store().archiveConsoleGame(gameId);
    } catch (const StoreException &e) {
        m_state.showResult(e.message);
    } catch (...) {
        m_state.showResult(kFailed);
    }
    m_state.requestRebuild();
}

// Surrounding spaces are dropped, so "  FIFA 24 " is added as "FIFA 24", and blank input is
// ignored without a message. On failure the method returns early and the typed text stays for
// another try.
void GamesTab::addGame()
{
    const QString name = m_state.gameEditor()->text().trimmed();
    if (name.isEmpty())
        return;
    try {
        m_state.floor().store().addConsoleGame(name);
    } catch (const StoreException &e) {
        m_state.showResult(e.message);
        return;
    } catch (...) {
        m_state.showResult(kFailed);
        return;
    }
    // Reached only once the store has accepted the name.
    m_state.gameEditor()->clear();
    m_state.requestRebuild();
}
