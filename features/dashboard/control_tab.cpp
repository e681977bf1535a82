/*
 * Builds a dashboard tab for one device: a card for sending a message, tiles for repair, session
 * move and agent commands, and a card of recent agent events. rebuild looks up the agent, whether
 * it is online and the open session, then passes them to the three build steps; the first card
 * keeps its widgets where it can, while tiles and event rows are made anew. Taps come later than
 * the build, so their handlers look up the device again, and the agent where they need it. Dialog
 * replies come later still and hold the dashboard state through a QPointer. Outcomes go to
 * showResult or runAndReport of that state.
 */
#include "features/dashboard/control_tab.h"

#include "core/agent_manager.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/filled_button.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/dashboard/action_tile.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/dash_event_label.h"
#include "features/dashboard/dash_state_look.h"
#include "features/dashboard/device_dashboard_state.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGap = 12;
constexpr int kTwoColumnsFrom = 640;
constexpr int kPad = 20;
constexpr int kEventTimeColumn = 118;
// Events are read for all agents together and filtered afterwards, so this has to be well above
// the number shown; an agent with no event among those read gets an empty list.
constexpr int kEventsScanned = 300;

const QString kOfflineMessage = QStringLiteral("ارتباط با ایجنت قطع است؛ پیام ارسال نشد");
const QString kOfflineCommand = QStringLiteral("ارتباط با ایجنت قطع است؛ فرمان ارسال نشد");
const QString kNeedsAgent = QStringLiteral("نیازمند ایجنت متصل");

// The view has no parent yet; the caller has to put it into a card or a layout.
TextView *mutedText(const QString &text)
{
    auto *view = new TextView(text, TextRole::body(), &LauncherPalette::textMuted);
    view->setWrap(true);
    return view;
}

} // namespace

ControlTab::ControlTab(DeviceDashboardState &state, QWidget *parent) : DashTabBody(state, parent)
{
    setObjectName(QStringLiteral("controlTab"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kPad, kPad, kPad, 24);
    m_column->setSpacing(14);

    // The plain widget only holds the place of the body until the first rebuild sets a real one.
    m_firstCard = new DashCard(QStringLiteral("settings_remote"), QString(), new QWidget);
    m_firstCard->setObjectName(QStringLiteral("firstCard"));
    m_column->addWidget(m_firstCard);
    // These pointers tell which body the first card holds: the message form or the text for a
    // missing agent. All null means neither has been built.
    m_messageBody = nullptr;
    m_field = nullptr;
    m_send = nullptr;
    m_noAgentText = nullptr;

    m_tiles = new QWidget(this);
    m_tileFlow = new FlowLayout(m_tiles, kGap, kGap);
    m_tileFlow->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_tiles);

    m_eventsCard = new DashCard(QStringLiteral("history"), QStringLiteral("رویدادهای اخیر ایجنت"), new QWidget,
                                nullptr, ColorRef(&LauncherPalette::textMuted));
    m_eventsCard->setObjectName(QStringLiteral("eventsCard"));
    m_column->addWidget(m_eventsCard);
    // Takes up the spare height, so the cards stay together at the top.
    m_column->addStretch(1);
}

// Has to run again whenever the device, its agent or its session changes, as the parts show what
// was found here. The width is the tab's full width; the tiles get it less 20 px on either side.
void ControlTab::rebuild(const Device &device, int width)
{
    m_agent = m_state.agentOf(device);
    m_online = m_state.isOnline(m_agent);
    buildFirstCard(device, m_agent, m_online);
    buildTiles(device, m_online, m_state.floor().sessionOf(device.id), std::max(0, width - 2 * kPad));
    buildEvents(m_agent);
}

// Switches the card between its two bodies. A body is created only when the card does not hold it
// already, and its counterpart's pointers are then set to null, so the next switch back builds
// that one anew. Title, icon and colour are set on every pass, because the same card serves both
// cases.
void ControlTab::buildFirstCard(const Device &device, const std::optional<AgentRow> &agent, bool online)
{
    if (!agent) {
        m_firstCard->setTitle(QStringLiteral("کنترل از راه دور"));
        m_firstCard->setIcon(QStringLiteral("settings_remote"));
        m_firstCard->setColor(ColorRef(&LauncherPalette::textMuted));
        const QString text =
            device.kind == DeviceKind::console
                ? QStringLiteral("کنسول ایجنت ندارد؛ فقط کارهای زیر (تعمیر، انتقال نشست) برایش در دسترس است.")
                : QStringLiteral("ایجنتی به این دستگاه وصل نیست. بعد از وصل کردن ایجنت در صفحهٔ «ایجنتها»، پیام، "
                                 "ریستارت، خاموشی و حالت مدیر اینجا فعال میشود.");
        if (!m_noAgentText) {
            m_noAgentText = mutedText(text);
            m_noAgentText->setObjectName(QStringLiteral("noAgentText"));
            m_firstCard->setBody(m_noAgentText);
            m_messageBody = nullptr;
            m_field = nullptr;
            m_send = nullptr;
        }
        // Needed also when the view already exists, since the text depends on the kind of device.
        m_noAgentText->setText(text);
        return;
    }
    m_firstCard->setTitle(QStringLiteral("پیام به صفحهٔ مشتری"));
    m_firstCard->setIcon(QStringLiteral("message"));
    m_firstCard->setColor(ColorRef(&LauncherPalette::accentDeep));
    // While an agent stays attached the form is kept, so a rebuild in the middle of typing does
    // not replace the input. The text itself belongs to the state's message editor, not to the
    // field.
    if (!m_messageBody) {
        m_messageBody = new QWidget;
        auto *row = new QHBoxLayout(m_messageBody);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_field = DeviceDashboardState::textField(m_state.messageEditor(), QString(), messageLimit,
                                                  [this] { sendMessage(); });
        m_field->setObjectName(QStringLiteral("messageField"));
        row->addWidget(m_field, 1);
        // The style is a function that looks up the palette when it is called, so the button does
        // not hold on to the colours of the moment it was made.
        m_send = new FilledButton(QStringLiteral("ارسال"), TextRole::buttonLabel(), [this] {
            const PalettePtr pal = PaletteScope::of(this);
            return dialogButtonStyle(pal->accent, pal->onAccent, 14, QSizeF(88, 44));
        });
        m_send->setObjectName(QStringLiteral("sendMessage"));
        m_send->setOnTap([this] { sendMessage(); });
        row->addWidget(m_send);
        m_firstCard->setBody(m_messageBody);
        m_noAgentText = nullptr;
    }
    // The form outlives changes of the connection, so the hint and the button are brought up to
    // date on each pass. Offline only the button is disabled; the field still leads to
    // sendMessage, which checks the agent for itself.
    m_field->input()->setHint(online ? QStringLiteral("متن پیام (روی صفحهٔ آن سیستم نشان داده میشود)")
                                     : QStringLiteral("ایجنت قطع است"),
                              TextRole::bodyLarge());
    m_send->setEnabled(online);
}

// Throws the old tiles out and makes new ones for the present situation. Tiles that need the agent
// stay in view when it is offline, but are disabled and say so in the subtitle. What the callbacks
// need later is copied into them, since the device and session passed in are only borrowed for
// this call.
void ControlTab::buildTiles(const Device &device, bool online, const SessionRow *session, int width)
{
    m_tileFlow->clear();
    auto add = [&](const QString &name, ActionTile *tile) {
        // tile() finds a tile by this prefix and name.
        tile->setObjectName(QStringLiteral("tile-") + name);
        m_tileFlow->addWidget(tile);
    };

    // Repair can start only without an open session: the tile is then disabled and its subtitle
    // says to close the session first. Ending a repair is offered without that condition.
    if (!device.maintenance) {
        add(QStringLiteral("repair"),
            new ActionTile(QStringLiteral("build"), QStringLiteral("گذاشتن در حالت تعمیر"),
                           session ? QStringLiteral("اول نشست باز را ببند") : QStringLiteral("تا آزاد نشود نشست نمیگیرد"),
                           [this] { toggleRepair(); }, false, !session, ColorRef(&LauncherPalette::warning)));
    } else {
        add(QStringLiteral("repair"),
            new ActionTile(QStringLiteral("check_circle"), QStringLiteral("تعمیر تمام شد؛ آزاد کن"),
                           QStringLiteral("دوباره نشست میگیرد"), [this] { toggleRepair(); }, false, true,
                           ColorRef(&LauncherPalette::success)));
    }
    if (session) {
        // Only the id goes into the callback; the session pointer may no longer be valid when the
        // tile is tapped.
        const qint64 sessionId = session->id;
        add(QStringLiteral("move"), new ActionTile(QStringLiteral("swap_horiz"), QStringLiteral("انتقال نشست به دستگاه دیگر"),
                                                   QStringLiteral("زمان دو بار حساب نمیشود"),
                                                   [this, sessionId] { moveSession(sessionId); }, false, true,
                                                   ColorRef(&LauncherPalette::accent)));
    }
    // A copy for the callbacks below, which run after the reference to the device is gone.
    const QString name = device.name;
    add(QStringLiteral("restart"),
        new ActionTile(QStringLiteral("restart_alt"), QStringLiteral("ریستارت کامپیوتر"),
                       online ? QStringLiteral("با تأیید") : kNeedsAgent,
                       [this, name] {
                           confirmCommand(QStringLiteral("ریستارت «") + name + QStringLiteral("»؟"),
                                          QStringLiteral("کامپیوتر تا چند ثانیهٔ دیگر ریستارت میشود."),
                                          [](AgentManager &agents, const QString &id) { return agents.restart(id); },
                                          QStringLiteral("فرمان ریستارت ارسال شد"));
                       },
                       false, online, ColorRef(&LauncherPalette::accent)));
    // Given as dangerous and without a colour of its own, so it shows the palette's danger colour.
    add(QStringLiteral("shutdown"),
        new ActionTile(QStringLiteral("power_settings_new"), QStringLiteral("خاموش کردن کامپیوتر"),
                       online ? QStringLiteral("با تأیید") : kNeedsAgent,
                       [this, name] {
                           confirmCommand(QStringLiteral("خاموش کردن «") + name + QStringLiteral("»؟"),
                                          QStringLiteral("کامپیوتر خاموش میشود و دوباره باید دستی روشنش کنی."),
                                          [](AgentManager &agents, const QString &id) { return agents.shutdown(id); },
                                          QStringLiteral("فرمان خاموشی ارسال شد"));
                       },
                       true, online));
    // Passes false as the last argument of confirmCommand, so its dialog is not styled as
    // dangerous; restart and shutdown leave that argument at its default.
    add(QStringLiteral("admin"),
        new ActionTile(QStringLiteral("admin_panel_settings"), QStringLiteral("حالت مدیر"),
                       online ? QStringLiteral("ویندوز برای کار مدیر باز میشود") : kNeedsAgent,
                       [this, name] {
                           confirmCommand(QStringLiteral("حالت مدیر روی «") + name + QStringLiteral("»؟"),
                                          QStringLiteral("قفل لانچر کنار میرود تا بتوانی با ویندوز کار کنی."),
                                          [](AgentManager &agents, const QString &id) { return agents.adminMode(id); },
                                          QStringLiteral("حالت مدیر فعال شد"), false);
                       },
                       false, online, ColorRef(&LauncherPalette::accentDeep)));
    // The one agent command here that runs without a confirmation.
    add(QStringLiteral("update"),
        new ActionTile(QStringLiteral("system_update"), QStringLiteral("بهروزرسانی ایجنت"),
                       online ? QStringLiteral("نسخهٔ تازه را همین الان بگیرد") : kNeedsAgent,
                       [this] { updateAgent(); }, false, online, ColorRef(&LauncherPalette::accent)));
    // The new tiles have no fixed width yet, and no resize need follow a rebuild, so they are
    // sized at once.
    sizeTiles(m_tiles->width() > 0 ? m_tiles->width() : width);
}

void ControlTab::sizeTiles(int width)
{
    const int columns = width >= kTwoColumnsFrom ? 2 : 1;
    // At 800 px two tiles of (800 - 12) / 2 = 394 share a row; at 639 a single one takes all 639.
    // Rounding down keeps two tiles and their gap within the width: at 641 they use 2 * 314 + 12 =
    // 640.
    const int tileWidth = std::max(1, (width - (columns * kGap - kGap)) / columns);
    for (int i = 0; i < m_tileFlow->count(); ++i) {
        if (QWidget *w = m_tileFlow->itemAt(i)->widget())
            w->setFixedWidth(tileWidth);
    }
}

void ControlTab::resizeEvent(QResizeEvent *event)
{
    DashTabBody::resizeEvent(event);
    // Two columns thus start at a tab width of 680, where 640 px are left between the sides.
    sizeTiles(std::max(0, width() - 2 * kPad));
}

// Makes a new body on every pass and keeps the shown texts in m_eventLines, so eventLines()
// answers without going through the widgets. Without an agent the store is not read at all.
void ControlTab::buildEvents(const std::optional<AgentRow> &agent)
{
    m_eventLines.clear();
    std::vector<AgentEvent> events;
    if (agent) {
        try {
            for (const AgentEvent &e : m_state.floor().store().agentEvents(kEventsScanned)) {
                // Keeps the store's order and stops as soon as eventLimit matching events are
                // found.
                if (e.agentId == agent->id)
                    events.push_back(e);
                if (int(events.size()) >= eventLimit)
                    break;
            }
        } catch (const std::exception &e) {
            // A failed read is only logged; the card is still built from what was gathered, and
            // with nothing gathered it shows the empty text.
            qWarning("dashboard: agent events: %s", e.what());
        }
    }
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    if (events.empty()) {
        // The text tells an agent without events from a device without an agent.
        auto *empty = mutedText(agent ? QStringLiteral("هنوز رویدادی ثبت نشده") : QStringLiteral("ایجنتی وصل نیست"));
        empty->setObjectName(QStringLiteral("eventsEmpty"));
        col->addWidget(empty);
        m_eventLines << empty->text();
    }
    for (const AgentEvent &e : events) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *time = new TextView(jalaliDayTime(e.createdAt), TextRole::bodySmall(), &LauncherPalette::textMuted);
        // One fixed width for the times lines up the texts of all rows.
        time->setFixedWidth(kEventTimeColumn);
        row->addWidget(time, 0, Qt::AlignTop);
        auto *text = new TextView(dashEventLabel(e), TextRole::body(), &LauncherPalette::text);
        text->setWrap(true);
        text->setMaxLines(2);
        row->addWidget(text, 1, Qt::AlignTop);
        col->addLayout(row);
        m_eventLines << text->text();
    }
    m_eventsCard->setBody(body);
}

ActionTile *ControlTab::tile(const QString &name) const
{
    // Hidden tiles are passed over, so a tile taken out of view but still a child is not returned.
    // The result is null when no such tile is shown, as for the move tile without a session.
    for (ActionTile *t : m_tiles->findChildren<ActionTile *>(QStringLiteral("tile-") + name)) {
        if (!t->isHidden())
            return t;
    }
    return nullptr;
}

QStringList ControlTab::eventLines() const
{
    return m_eventLines;
}

// Serves both the button and the field's own callback. Blank text ends it without any report.
void ControlTab::sendMessage()
{
    const QString text = m_state.messageEditor()->text().trimmed();
    if (text.isEmpty())
        return;
    // Read again: the agent may have come or gone since the build.
    const Device *device = m_state.findDevice();
    const std::optional<AgentRow> agent = device ? m_state.agentOf(*device) : std::nullopt;
    // Stays false without an agent, without a manager, when the manager returns false and when it
    // throws; each of these ends in the same offline text.
    bool sent = false;
    if (agent && m_state.agents()) {
        try {
            sent = m_state.agents()->sendMessage(agent->id, text);
        } catch (const std::exception &e) {
            qWarning("dashboard: message: %s", e.what());
        }
    }
    // After a failure the text stays in the editor, so it can be sent again without retyping.
    if (sent)
        m_state.messageEditor()->clear();
    m_state.requestRebuild();
    m_state.showResult(sent ? std::nullopt : std::optional<QString>(kOfflineMessage),
                       QStringLiteral("پیام ارسال شد"));
}

// Flips the device's maintenance flag as it is at the tap, not as the tile showed it at the last
// build.
void ControlTab::toggleRepair()
{
    const Device *device = m_state.findDevice();
    if (!device)
        return;
    const qint64 id = device->id;
    const bool on = !device->maintenance;
    BraxStore &store = m_state.floor().store();
    // The closure refers to local variables, so it has to run before runAndReport returns.
    m_state.runAndReport([&] { store.setMaintenance(id, on); });
}

// Lets the user pick a free device and moves the session there. The dialog answers through a
// callback, so the candidates are copied and the session is carried by its id.
void ControlTab::moveSession(qint64 sessionId)
{
    const Device *device = m_state.findDevice();
    if (!device)
        return;
    const qint64 from = device->id;
    std::vector<Device> candidates;
    for (const Device &d : m_state.floor().devices()) {
        // A target must be out of maintenance, without a session and not the present device. With
        // one device under repair, one busy and one free, only the free one is offered.
        if (!d.maintenance && !m_state.floor().sessionOf(d.id) && d.id != from)
            candidates.push_back(d);
    }
    // With nothing to choose from the reason is reported and no dialog opens.
    if (candidates.empty()) {
        m_state.showResult(QStringLiteral("دستگاه آزادی برای انتقال نیست"));
        return;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("swap_horiz");
    options.subtitle = QStringLiteral("همین نشست ادامه پیدا میکند؛ زمان دو بار حساب نمیشود.");
    // The dashboard may be closed and destroyed while the dialog is open; the pointer then turns
    // null and the reply is dropped.
    QPointer<DeviceDashboardState> state(&m_state);
    showAppDialog<qint64>(
        m_state.host(), QStringLiteral("انتقال به کدام دستگاه؟"),
        [candidates](AppDialog *dialog) -> QWidget * {
            auto *body = new QWidget;
            auto *flow = new FlowLayout(body, 8, 8);
            flow->setContentsMargins(0, 0, 0, 0);
            QPointer<AppDialog> guard(dialog);
            for (const Device &d : candidates) {
                // The id is stored as qint64 because the dialog's result type is qint64, and the
                // value popped has to match it.
                const qint64 id = d.id;
                auto *chip = new OptionChip(d.name, false, [guard, id] {
                    if (guard)
                        guard->pop(QVariant::fromValue(id));
                });
                chip->setObjectName(QStringLiteral("moveTo-%1").arg(id));
                chip->setIcon(dashKindIcon(d.kind), &LauncherPalette::textMuted);
                flow->addWidget(chip);
            }
            return body;
        },
        [state, sessionId](std::optional<qint64> target) {
            // No target means the dialog was closed without a choice.
            if (!target || !state || !state->isShown())
                return;
            BraxStore &store = state->floor().store();
            const qint64 to = *target;
            state->runAndReport([&] { store.moveSession(sessionId, to); }, QStringLiteral("نشست منتقل شد"));
            // Checked a second time, since reporting the result may itself have closed the
            // dashboard.
            if (state && state->isShown())
                state->close();
        },
        options);
}

// The common path of restart, shutdown and admin mode, which differ in their texts and in the
// action that calls the manager. It returns without waiting for the answer, so the reply handler
// owns its copies of the action and the success text. The action's bool says whether the command
// went out.
void ControlTab::confirmCommand(const QString &title, const QString &body,
                                std::function<bool(AgentManager &, const QString &)> action, const QString &okText,
                                bool danger)
{
    const Device *device = m_state.findDevice();
    if (!device)
        return;
    QString message = body;
    // The session is checked when the dialog opens, so the warning reflects that moment and not
    // the last build.
    if (m_state.floor().sessionOf(device->id))
        message += QStringLiteral("\n\n⚠ الان یک نشست باز روی این سیستم هست؛ ممکن است کار مشتری قطع شود.");
    QPointer<DeviceDashboardState> state(&m_state);
    showConfirmDialog(
        m_state.host(), title, message, QStringLiteral("انجام بده"),
        [state, action = std::move(action), okText](bool ok) {
            // Nothing is sent or reported when the user declines or the dashboard is no longer
            // shown.
            if (!ok || !state || !state->isShown())
                return;
            // The agent is looked up again: it may have been removed meanwhile.
            const Device *device = state->findDevice();
            const std::optional<AgentRow> agent = device ? state->agentOf(*device) : std::nullopt;
            // As in sendMessage, a missing agent or manager, a refusal and an exception all end in
            // one offline text.
            bool sent = false;
            if (agent && state->agents()) {
                try {
                    sent = action(*state->agents(), agent->id);
                } catch (const std::exception &e) {
                    qWarning("dashboard: command: %s", e.what());
                }
            }
            state->requestRebuild();
            state->showResult(sent ? std::nullopt : std::optional<QString>(kOfflineCommand), okText);
        },
        danger);
}

// Works like the reply in confirmCommand, but runs straight from the tap, so it can use m_state
// directly. It asks for no rebuild and has its own text for a failure.
void ControlTab::updateAgent()
{
    const Device *device = m_state.findDevice();
    const std::optional<AgentRow> agent = device ? m_state.agentOf(*device) : std::nullopt;
    bool sent = false;
    if (agent && m_state.agents()) {
        try {
            sent = m_state.agents()->updateAgent(agent->id);
        } catch (const std::exception &e) {
            qWarning("dashboard: update: %s", e.what());
        }
    }
    m_state.showResult(sent ? std::nullopt : std::optional<QString>(QStringLiteral("ارتباط با ایجنت قطع است")),
                       QStringLiteral("فرمان بهروزرسانی ارسال شد"));
}
