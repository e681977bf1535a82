/*
 * Lays out the agents page once and then keeps its widgets current from the AgentManager. The
 * manager's change signal and a one-second timer both lead to refresh(), which reads the state,
 * rebuilds the row data and hands each panel its share. Menus and dialogs capture an agent's id,
 * not its row, and look up the manager again when the answer arrives, because either may be gone
 * by then. The manager is reached through manager(), which gives null once it is disposed, and the
 * first refresh to see that stops the timer and drops the link.
 */
#include "features/agents/agents_page.h"

#include "base/clock.h"
#include "core/agent_manager.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "core/store_exception.h"
#include "features/agents/account_card.h"
#include "features/agents/admin_panel.h"
#include "features/agents/agent_list.h"
#include "features/agents/agents_field.h"
#include "features/agents/alerts_banner.h"
#include "features/agents/apps_card.h"
#include "features/agents/events_panel.h"
#include "features/agents/hotkey_card.h"
#include "features/agents/lan_addresses.h"
#include "features/agents/local_card.h"
#include "features/agents/pairing_panel.h"
#include "features/agents/steam_card.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/section_title.h"
#include "features/shell/page_stack.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shown when the manager reports that a command was not sent.
const QString kOffline = QStringLiteral("این کامپیوتر الان آنلاین نیست");

// A text for a menu item: "&" would be read as a mnemonic.
QString menuText(const QString &text)
{
    // "A&B" becomes "A&&B", which the menu shows as "A&B". The copy is needed because replace()
    // edits the string in place.
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

SectionTitle *makePcsTitle(GhostButton *trailing)
{
    // The blank subtitle is a placeholder: refresh() writes the paired and online counts into it.
    return new SectionTitle(QStringLiteral("کامپیوترهای سالن"), QStringLiteral(" "), trailing);
}

} // namespace

// The manager may be null. Then no signals are connected, and the refresh at the end of the
// constructor stops the timer again.
AgentsPage::AgentsPage(AgentManager *manager, HallNetworkPanel::Lookup lookup, QWidget *parent)
    : QWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("agents-page"));
    setProperty(PageStack::bleedProperty, true);
    const auto toastFn = [this](const QString &message, bool error) { toast(message, error); };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = newKitScrollArea(this);
    outer->addWidget(m_scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int pad = PageStack::bleed;
    column->setContentsMargins(pad, pad, pad, pad + 10);
    column->setSpacing(16);

    // An empty lookup, the default argument, falls back to loadLanAddresses.
    m_network = new HallNetworkPanel(toastFn, lookup ? std::move(lookup) : HallNetworkPanel::Lookup(loadLanAddresses));
    m_pairing = new PairingPanel(
        [this] {
            // The manager is asked for again at each tap, so a tap after it was disposed or
            // stopped does nothing.
            if (AgentManager *m = this->manager(); m && m->isRunning())
                m->newPairingCode();
        },
        toastFn);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_network, 1);
    top->addWidget(m_pairing, 1);
    column->addLayout(top);

    m_account = new AccountCard(manager);
    column->addWidget(m_account);

    m_updateAll = new GhostButton(QStringLiteral("بهروزرسانی همهٔ ایجنتها"), [this] { updateAll(); }, 42);
    m_updateAll->setObjectName(QStringLiteral("updateAll"));
    m_updateAll->setIcon(QStringLiteral("system_update_alt"));
    m_pcsTitle = makePcsTitle(m_updateAll);
    column->addWidget(m_pcsTitle);
    m_alerts = new AlertsBanner;
    column->addWidget(m_alerts);
    // The list only reports which row was tapped and where; the page builds the menus, since it
    // holds the manager.
    m_list = new AgentList([this](AgentRowView *row, QWidget *at) { openDeviceMenu(row, at); },
                           [this](AgentRowView *row, QWidget *at) { openActions(row, at); });
    column->addWidget(m_list);

    m_admin = new AdminPanel(manager, toastFn);
    column->addWidget(m_admin);
    m_hotkey = new HotkeyCard(manager, toastFn);
    column->addWidget(m_hotkey);
    m_apps = new AppsCard(manager);
    column->addWidget(m_apps);
    m_steam = new SteamCard(manager);
    column->addWidget(m_steam);
    m_local = new LocalCard(manager);
    column->addWidget(m_local);

    column->addWidget(new SectionTitle(QStringLiteral("رویدادهای اخیر"),
                                       QStringLiteral("ورود مدیر، جفتسازی، بسته شدن نشستها")));
    m_events = new EventsPanel;
    column->addWidget(m_events);
    column->addStretch(1);
    setKitScrollContent(m_scroll, content);

    // Single shot, so isActive() tells scheduleRefresh() whether a refresh is already waiting.
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, [this] { refreshNow(); });
    m_tick.setInterval(refreshMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { refreshNow(); });
    if (manager) {
        // Notifications can come in bursts, so they go through scheduleRefresh() and not straight
        // to refreshNow().
        connect(manager, &AgentManager::changed, this, [this] { scheduleRefresh(); });
        // A code voided by wrong guesses gives way to a new one.
        connect(manager, &AgentManager::pairingCodeVoided, this, [this] {
            callSafely("AgentsPage", [this] {
                if (AgentManager *m = this->manager(); m && m->isRunning())
                    m->newPairingCode();
            });
        });
    }
    // Started before the first refresh on purpose: without a live manager refresh() stops this
    // timer, and the other order would leave it ticking.
    m_tick.start();
    refreshNow();
}

AgentsPage::~AgentsPage()
{
    if (m_menu)
        m_menu->deleteLater();
}

AgentManager *AgentsPage::manager() const
{
    // Covers both ends of the manager's life: the QPointer is null once the object is destroyed,
    // and isDisposed() catches one that still exists but has shut down.
    return m_manager && !m_manager->isDisposed() ? m_manager.data() : nullptr;
}

void AgentsPage::toast(const QString &message, bool error)
{
    Toast::show(this, message, error ? ToastKind::error : ToastKind::success);
}

void AgentsPage::scheduleRefresh()
{
    // The waiting refresh will read the newest state anyway, so further notifications before it
    // need nothing.
    if (m_frame.isActive())
        return;
    // At most one refresh a frame, however often the manager notifies.
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : frameMs;
    // Waits out the rest of the frame: 5 ms after the last refresh it waits 11 ms, and 40 ms after
    // it the wait is 0, which means the next pass of the event loop. Before any refresh the
    // elapsed time counts as a full frame, so the wait is 0 too.
    m_frame.start(int(std::max<qint64>(0, frameMs - since)));
}

void AgentsPage::refreshNow()
{
    // Cancels a waiting refresh, since the one about to run covers it.
    m_frame.stop();
    callSafely("AgentsPage", [this] { refresh(); });
}

// Runs in a fixed order: agent rows and names first, because the alerts, the row list and the
// events below all use them.
void AgentsPage::refresh()
{
    // Restarted on every path, so a refresh called directly after a command also pushes back the
    // next scheduled one.
    m_sinceRefresh.start();
    ++m_refreshes;
    AgentManager *m = manager();
    if (!m) {
        // The gamenet's services are stopping: let go.
        m_tick.stop();
        // The pointer may already be null if the manager was destroyed. The disconnect has to come
        // before clear(), which forgets the object whose signals are to be cut.
        if (m_manager)
            disconnect(m_manager, nullptr, this, nullptr);
        m_manager.clear();
        return;
    }
    BraxStore &store = m->store();
    const QDateTime now = Clock::now();
    const bool running = m->isRunning();
    m_network->setServer(running, m->serverError());
    // The code and its expiry are dereferenced only after this check; otherwise the panel gets an
    // empty state.
    if (m->pairingCodeValid())
        m_pairing->setState(std::make_pair(*m->pairingCode(), *m->pairingExpiry()), running, now);
    else
        m_pairing->setState(std::nullopt, running, now);

    // Change counters stand in for the data: the agents are read again only when one of the two
    // numbers moved. The stored stamp starts empty, so the first refresh reads them in any case.
    const std::array<quint64, 2> agentsStamp{store.tableChanges("agents"), quint64(store.dataVersion())};
    if (m_agentsStamp != agentsStamp) {
        m_agentsStamp = agentsStamp;
        m_agentRows = m->agents();
        // Rebuilt from scratch, so names of removed agents don't linger.
        m_names.clear();
        for (const AgentRow &row : m_agentRows)
            m_names.insert(row.id, row.name);
    }
    const int online = int(m->online().size());
    m_pcsTitle->subtitleView()->setText(faDigits(qint64(m_agentRows.size())) + QStringLiteral(" ایجنت جفتشده، ") +
                                        faDigits(online) + QStringLiteral(" آنلاین"));
    // With no paired agents the button disappears; with agents but none online it stays visible
    // and disabled.
    m_updateAll->setVisible(!m_agentRows.empty());
    m_updateAll->setEnabled(online > 0);

    const std::vector<std::pair<QString, TelemetryAlert>> alerts = m->activeAlerts();
    m_alerts->setAlerts(AlertsBanner::Alerts(alerts.begin(), alerts.end()), m_names);

    // A map from id to name, built once per refresh, so each row finds its device without
    // searching the list again.
    QHash<qint64, QString> devices;
    for (const Device &d : m->floor().devices())
        devices.insert(d.id, d.name);
    const TelemetryBook &book = m->telemetry();
    QList<AgentRowView::Data> rows;
    rows.reserve(qsizetype(m_agentRows.size()));
    for (const AgentRow &row : m_agentRows) {
        // Unlike the stored rows, these live values are read on every refresh, because the change
        // counters of the store aren't consulted for them.
        AgentRowView::Data d;
        d.row = row;
        d.online = m->isOnline(row.id);
        d.version = m->versionOf(row.id);
        d.progress = m->updateProgressOf(row.id);
        // An offline agent keeps empty lists, and the row view then hides its strip.
        if (d.online) {
            d.history = book.history(row.id);
            d.alerts = book.alertsOf(row.id);
        }
        // A device id that is no longer in the floor's list leaves deviceName empty, so the row
        // shows the hint as if it were unbound.
        if (row.deviceId && devices.contains(*row.deviceId))
            d.deviceName = devices.value(*row.deviceId);
        rows << d;
    }
    m_list->setRows(rows);

    m_admin->refresh();
    m_hotkey->refresh();
    m_apps->refresh();
    m_steam->refresh();
    m_local->refresh();

    // The agents table counts here too, because the events are shown with agent names: a rename
    // alone must redraw them even though no event was added.
    const std::array<quint64, 3> eventsStamp{store.tableChanges("agent_events"), store.tableChanges("agents"),
                                             quint64(store.dataVersion())};
    if (m_eventsStamp != eventsStamp) {
        m_eventsStamp = eventsStamp;
        m_events->setEvents(store.agentEvents(EventsPanel::limit), m_names);
    }
}

std::optional<AgentRow> AgentsPage::agentRow(const QString &agentId)
{
    AgentManager *m = manager();
    // Reads the store and not m_agentRows, so an agent removed since the last refresh is noticed.
    return m ? m->store().agent(agentId) : std::nullopt;
}

void AgentsPage::showMenu(QMenu *menu, QWidget *at)
{
    // Keeps at most one menu open. m_menu is a QPointer and goes null by itself when a closed menu
    // is deleted.
    if (m_menu)
        m_menu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(layoutDirection());
    m_menu = menu;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Opens below the button with matching edges. Right to left, the right edges meet: for a
    // button 40 wide and a menu 200 wide, x is 40 - 200 = -160, so the menu ends at 40.
    menu->popup(at->mapToGlobal(rtl ? QPoint(at->width() - menu->sizeHint().width(), at->height())
                                    : QPoint(0, at->height())));
}

void AgentsPage::openDeviceMenu(AgentRowView *row, QWidget *at)
{
    AgentManager *m = manager();
    if (!m)
        return;
    // Copied because the menu stays open while refreshes go on; the actions below must not depend
    // on the row still being there.
    const QString agentId = row->agentId();
    // A binding to a device missing from the list counts as none, in line with the hint the row
    // shows. Then the "no device" item is ticked.
    const std::optional<qint64> bound = row->data().deviceName ? row->data().row.deviceId : std::nullopt;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("deviceChoices"));
    QAction *none = menu->addAction(QStringLiteral("بدون دستگاه"));
    none->setCheckable(true);
    none->setChecked(!bound);
    connect(none, &QAction::triggered, this, [this, agentId] { bindDevice(agentId, std::nullopt); });
    for (const Device &d : m->floor().devices()) {
        QAction *item = menu->addAction(menuText(d.name));
        item->setData(d.id);
        item->setCheckable(true);
        // An empty optional equals no id, so nothing in the list is ticked for an unbound agent.
        item->setChecked(bound == d.id);
        // Copied out of the loop variable, which is gone by the time the item is chosen.
        const qint64 id = d.id;
        connect(item, &QAction::triggered, this, [this, agentId, id] { bindDevice(agentId, id); });
    }
    showMenu(menu, at);
}

void AgentsPage::bindDevice(const QString &agentId, std::optional<qint64> deviceId)
{
    callSafely("AgentsPage", [&] {
        AgentManager *m = manager();
        if (!m)
            return;
        // The manager returns an error text when it refuses the binding. The refresh below runs
        // either way, so the row shows the binding the manager really holds.
        if (const std::optional<QString> error = m->bindDevice(agentId, deviceId))
            toast(*error, true);
        refresh();
    });
}

void AgentsPage::openActions(AgentRowView *row, QWidget *at)
{
    AgentManager *m = manager();
    if (!m)
        return;
    const QString agentId = row->agentId();
    // Taken once as the menu opens. If the agent drops off while it is open, the item stays
    // enabled, and the manager's answer to the command decides.
    const bool online = m->isOnline(agentId);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("agentActionsMenu"));
    // The labels are UTF-8 and the values plain ASCII, which is why they are converted differently
    // below. Each value must match a branch of runAction(), which ignores unknown ones without a
    // message.
    const struct
    {
        const char *label;
        const char *value;
        bool needsOnline;
    } items[] = {
        {"ارسال پیام", "msg", true},
        {"بهروزرسانی ایجنت", "update", true},
        {"حالت مدیر (باز کردن ویندوز)", "admin", true},
        {"ریاستارت", "restart", true},
        {"خاموش کردن", "shutdown", true},
        {"تغییر نام", "rename", false},
        {"حذف از Brax", "remove", false},
    };
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(item.label));
        const QString value = QString::fromLatin1(item.value);
        action->setData(value);
        // Renaming and removing work on an offline agent too; the other items need it connected.
        action->setEnabled(!item.needsOnline || online);
        connect(action, &QAction::triggered, this, [this, agentId, value] {
            callSafely("AgentsPage", [&] { runAction(agentId, value); });
        });
    }
    showMenu(menu, at);
}

// The agent is looked up again here, so choosing an item for one that has since been removed does
// nothing. An update is sent at once, while commands that interrupt or detach a PC go through
// confirmCommand() first.
void AgentsPage::runAction(const QString &agentId, const QString &value)
{
    AgentManager *m = manager();
    const std::optional<AgentRow> row = agentRow(agentId);
    if (!m || !row)
        return;
    if (value == QLatin1String("msg")) {
        messageDialog(agentId, row->name);
    } else if (value == QLatin1String("update")) {
        // False means the command was not sent. On success the refresh comes first, so that
        // progress the manager already reports is on the page with the toast.
        if (m->updateAgent(agentId)) {
            refresh();
            toast(QStringLiteral("فرمان فرستاده شد؛ پیشرفت زیر همان کامپیوتر نشان داده میشود (نصب فقط وقتی مشتری پشت "
                                 "سیستم نیست)"));
        } else {
            toast(kOffline, true);
        }
    } else if (value == QLatin1String("admin") || value == QLatin1String("restart") ||
               value == QLatin1String("shutdown") || value == QLatin1String("remove")) {
        confirmCommand(agentId, value, row->name);
    } else if (value == QLatin1String("rename")) {
        renameDialog(agentId, row->name);
    }
}

// Asks first and acts in the callback. The last branch is the removal text, so this must be called
// only with the four values runAction() passes.
void AgentsPage::confirmCommand(const QString &agentId, const QString &value, const QString &name)
{
    QString title;
    QString message;
    QString ok;
    const QString interrupt = QStringLiteral("اگر مشتری پشت آن کامپیوتر است کارش قطع میشود. ادامه بدهم؟");
    if (value == QLatin1String("admin")) {
        title = QStringLiteral("حالت مدیر برای «") + name + QStringLiteral("»؟");
        message = QStringLiteral("این کامپیوتر از حالت لانچر بیرون میآید و ویندوز بدون رمز باز میشود. اگر مشتری پشت آن "
                                 "است نشستش (و حساب زمان) ادامه دارد. بعد از کارت میتوانی «قفل» را بزنی.");
        ok = QStringLiteral("باز کن");
    } else if (value == QLatin1String("restart")) {
        title = QStringLiteral("ریاستارت «") + name + QStringLiteral("»؟");
        message = interrupt;
        ok = QStringLiteral("ریاستارت");
    } else if (value == QLatin1String("shutdown")) {
        title = QStringLiteral("خاموش کردن «") + name + QStringLiteral("»؟");
        message = interrupt;
        ok = QStringLiteral("خاموش کن");
    } else {
        title = QStringLiteral("حذف «") + name + QStringLiteral("»؟");
        message = QStringLiteral("این کامپیوتر از Brax جدا میشود و دیگر باز نمیشود تا دوباره با کد جفت شود. نشستها و "
                                 "حسابها دستنخورده میمانند.");
        ok = QStringLiteral("حذف");
    }
    // The answer comes after this method has returned, and the page may be destroyed meanwhile.
    // The QPointer lets the callback notice that, which a plain this could not.
    QPointer<AgentsPage> self(this);
    showConfirmDialog(
        this, title, message, ok,
        [self, agentId, value](bool confirmed) {
            if (!confirmed || !self)
                return;
            callSafely("AgentsPage", [&] {
                AgentManager *m = self->manager();
                // The agent may have gone while the question waited.
                if (!m || !self->agentRow(agentId))
                    return;
                // Removal returns before the sending code: it needs no connection and has no sent
                // flag to report. The refresh takes the row off the page.
                if (value == QLatin1String("remove")) {
                    m->remove(agentId);
                    self->refresh();
                    return;
                }
                bool sent = false;
                if (value == QLatin1String("admin"))
                    sent = m->adminMode(agentId);
                else if (value == QLatin1String("restart"))
                    sent = m->restart(agentId);
                else
                    sent = m->shutdown(agentId);
                if (!sent)
                    self->toast(kOffline, true);
                else if (value == QLatin1String("admin"))
                    self->toast(QStringLiteral("حالت مدیر فعال شد"));
                else
                    self->toast(QStringLiteral("فرمان فرستاده شد"));
            });
        },
        true);
}

// The dialog's body closes it with the typed text, and the second callback receives that text and
// sends it. Sending is kept out of the dialog so that the page can check itself and the manager
// first.
void AgentsPage::messageDialog(const QString &agentId, const QString &name)
{
    AppDialogOptions options;
    options.width = 460;
    options.icon = QStringLiteral("chat");
    auto body = [](AppDialog *dialog) -> QWidget * {
        // Owned by the dialog, so the text lives as long as the field and the send lambda that
        // read it.
        auto *text = new TextController(QString(), dialog);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        auto *field = new AgentsField(QStringLiteral("متن پیام"), text);
        field->setObjectName(QStringLiteral("messageText"));
        field->field()->setMaxLength(140);
        QPointer<AppDialog> guard(dialog);
        const auto send = [guard, text] {
            // Trimming turns a message of spaces only into an empty string, which the callback
            // below drops.
            if (guard)
                guard->pop(text->text().trimmed());
        };
        // Enter in the field and the button share one lambda, so both close the dialog with the
        // same text.
        field->setOnSubmit(send);
        column->addWidget(field);
        auto *button = new PrimaryButton(QStringLiteral("ارسال"), send, 46);
        button->setObjectName(QStringLiteral("messageSend"));
        button->setIcon(QStringLiteral("send"));
        column->addWidget(button);
        // Focus is set on the next pass of the event loop, because the body is still being built
        // here and isn't in the dialog yet. With the input as context object, the call is dropped
        // if the input is destroyed first.
        QTimer::singleShot(0, field->input(), [input = QPointer<KitLineEdit>(field->input())] {
            if (input)
                input->setFocus(Qt::OtherFocusReason);
        });
        return content;
    };
    QPointer<AgentsPage> self(this);
    showAppDialog<QString>(
        this, QStringLiteral("پیام برای «") + name + QStringLiteral("»"), body,
        [self, agentId](std::optional<QString> text) {
            // An empty optional means the dialog closed without a text, unlike an empty string,
            // which means sending was pressed with nothing to send.
            if (!self || !text || text->isEmpty())
                return;
            callSafely("AgentsPage", [&] {
                AgentManager *m = self->manager();
                if (!m)
                    return;
                const bool sent = m->sendMessage(agentId, *text);
                if (sent)
                    self->toast(QStringLiteral("پیام فرستاده شد"));
                else
                    self->toast(kOffline, !m->isOnline(agentId));
            });
        },
        options);
}

// Works like messageDialog(), but starts from the current name and handles failures itself.
void AgentsPage::renameDialog(const QString &agentId, const QString &name)
{
    AppDialogOptions options;
    options.width = 420;
    options.icon = QStringLiteral("edit");
    auto body = [name](AppDialog *dialog) -> QWidget * {
        auto *text = new TextController(name, dialog);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        auto *field = new AgentsField(QStringLiteral("نام"), text);
        field->setObjectName(QStringLiteral("renameText"));
        QPointer<AppDialog> guard(dialog);
        const auto save = [guard, text] {
            // Passed on exactly as typed, even when empty; whether the name is acceptable is left
            // to the manager's rename().
            if (guard)
                guard->pop(text->text());
        };
        field->setOnSubmit(save);
        column->addWidget(field);
        auto *button = new PrimaryButton(QStringLiteral("ذخیره"), save, 46);
        button->setObjectName(QStringLiteral("renameSave"));
        column->addWidget(button);
        QTimer::singleShot(0, field->input(), [input = QPointer<KitLineEdit>(field->input())] {
            if (input) {
                input->setFocus(Qt::OtherFocusReason);
                // With the old name selected, typing replaces it at once.
                input->selectAll();
            }
        });
        return content;
    };
    QPointer<AgentsPage> self(this);
    showAppDialog<QString>(
        this, QStringLiteral("تغییر نام کامپیوتر"), body,
        [self, agentId](std::optional<QString> text) {
            if (!self || !text)
                return;
            AgentManager *m = self->manager();
            // The agent may have been removed while the dialog was open, and then there is nothing
            // to rename.
            if (!m || !self->agentRow(agentId))
                return;
            // Caught here so that the operator gets a reason: a StoreException brings its own
            // message, and anything else gets a general one. The refresh is inside the block too,
            // so an error from it is also reported as a failed operation.
            try {
                m->rename(agentId, *text);
                self->refresh();
            } catch (const StoreException &e) {
                self->toast(e.message, true);
            } catch (...) {
                self->toast(QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"), true);
            }
        },
        options);
}

void AgentsPage::saveAdmin()
{
    m_admin->saveAdmin();
}

void AgentsPage::updateAll()
{
    AgentManager *m = manager();
    if (!m)
        return;
    // This count is only for the question. An online count of zero ends here with an error toast,
    // before any dialog opens.
    const qsizetype online = m->online().size();
    if (online == 0) {
        toast(QStringLiteral("هیچ ایجنتی آنلاین نیست"), true);
        return;
    }
    QPointer<AgentsPage> self(this);
    showConfirmDialog(this, QStringLiteral("بهروزرسانی همهٔ ایجنتها؟"),
                      QStringLiteral("فرمان برای ") + QString::number(online) +
                          QStringLiteral(" کامپیوتر آنلاین فرستاده میشود. هر کدام که مشتری پشتش نشسته، بعد از پایان "
                                         "نشست بهروز میشود."),
                      QStringLiteral("بهروزرسانی"), [self](bool confirmed) {
                          if (!confirmed || !self)
                              return;
                          callSafely("AgentsPage", [&] {
                              AgentManager *m = self->manager();
                              if (!m)
                                  return;
                              // The toast uses the number returned now, which may differ from the
                              // one in the question: asked about 5 PCs, the operator may read that
                              // 4 were sent the command if one left meanwhile.
                              const int sent = m->updateAll();
                              self->refresh();
                              self->toast(QStringLiteral("فرمان برای ") + QString::number(sent) +
                                          QStringLiteral(" کامپیوتر فرستاده شد"));
                          });
                      });
}
