/*
 * Shows the screen of one device and keeps it in step with the floor. Floor changes and the
 * choices made in the form end in rebuild(), which works out the view from the floor's snapshot,
 * replaces the content only if the view or the session has changed, and otherwise refreshes the
 * widgets in place. The choices live in the panel and not in the chips, so the chips can be
 * dropped and made again from them at each refresh. The writes made here go as lambdas through
 * FloorController::run, and a message it returns becomes an error toast. The m_form pointers are
 * set only while the start form is the content.
 */
#include "features/sessions/device_session_panel.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/balance_pill.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/customers/customer_picker.h"
#include "features/hall/device_tile.h"
#include "features/sessions/game_picker.h"
#include "features/sessions/running_session_view.h"
#include "features/sessions/session_bill.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kNeedMinutes = QStringLiteral("مدت را بر حسب دقیقه وارد کن");

// A caption and the element under it, as one block.
QWidget *captioned(const QString &caption, QWidget *element, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fieldLabel(caption, block));
    // The callers make the element without a parent. The block takes it here, so hiding the block
    // hides caption and element together.
    element->setParent(block);
    column->addWidget(element);
    return block;
}

} // namespace

// The floor is held by reference and must outlive the panel. The text controllers and the column
// come before the closing rebuild(), which already builds a form on them.
DeviceSessionPanel::DeviceSessionPanel(FloorController &floor, qint64 deviceId, bool embedded, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_deviceId(deviceId), m_embedded(embedded)
{
    setObjectName(QStringLiteral("deviceSessionPanel"));
    m_name = new TextController(QString(), this);
    m_minutes = new TextController(QString(), this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Both connections name the panel as their context object, so Qt drops them when the panel is
    // destroyed.
    connect(&floor, &FloorController::changed, this, [this] { callSafely("DeviceSessionPanel", [this] { rebuild(); }); });
    // A clock change goes straight to the running view and past rebuild(), so the start form's
    // chips are not made again at each step of the clock.
    connect(&floor, &FloorController::nowChanged, this, [this] {
        if (m_running)
            callSafely("DeviceSessionPanel", [this] { m_running->tick(); });
    });
    rebuild();
}

DeviceSessionPanel::~DeviceSessionPanel() = default;

// Returns a pointer into the floor's own list, or null when no device has this id any more. Look
// it up afresh for each action, and copy out what a later callback needs, since the pointer need
// not outlast a reload.
const Device *DeviceSessionPanel::device() const
{
    for (const Device &d : m_floor.devices()) {
        if (d.id == m_deviceId)
            return &d;
    }
    return nullptr;
}

// The order is a contract with refreshStart(): the open chip first, then one label for each
// preset, then the custom chip.
QStringList DeviceSessionPanel::durationLabels()
{
    QStringList out{QStringLiteral("باز (تا وقتی تمام کنی)")};
    // From 60 minutes on the label counts hours by whole division: 120 gives 2 hours. A new preset
    // above 59 must be a multiple of 60 to be labelled in full, as 90 would read 1 hour.
    for (int minutes : presets)
        out.append(minutes > 59 ? faDigits(QString::number(minutes / 60)) + QStringLiteral(" ساعت")
                                : faDigits(QString::number(minutes)) + QStringLiteral(" دقیقه"));
    out.append(QStringLiteral("دلخواه"));
    return out;
}

QString DeviceSessionPanel::controllerChipLabel(const Tariff &tariff, int count)
{
    // The count is handed to rateFor() and the result is shown as it is, so the price is the
    // hourly rate for that many controllers together, not a price for each.
    return faDigits(QString::number(count)) + QStringLiteral(" دسته: ") + formatToman(tariff.rateFor(count)) +
           QStringLiteral(" در ساعت");
}

void DeviceSessionPanel::toast(const QString &message)
{
    Toast::show(this, message, ToastKind::error);
}

// Drops the content with all that points into it: in the running view m_running is the same widget
// as m_content, and m_form points at children of the start form. They are reset at once, because
// the widgets themselves live on until the event loop deletes them.
void DeviceSessionPanel::clearContent()
{
    if (m_content) {
        // Deleted on the next turn: the tap that led here may come from it.
        m_content->hide();
        // The hide() before this keeps the old content from standing beside the new one until the
        // deletion happens.
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_running = nullptr;
    m_runningSessionId.reset();
    m_form = StartForm();
}

// First settles which view is due and swaps the content if needed, then refreshes what is on
// screen. A call that finds the same view and session keeps the widgets, so a name being typed is
// not lost when the floor reloads.
void DeviceSessionPanel::rebuild()
{
    const Device *found = device();
    View target = View::none;
    const SessionRow *session = nullptr;
    if (found) {
        // Maintenance is tested first, so it wins over an open session. The assignment in the next
        // condition leaves session null in each view but the running one.
        if (found->maintenance) {
            target = View::maintenance;
        } else if ((session = m_floor.sessionOf(found->id))) {
            target = View::running;
        } else {
            target = View::start;
        }
    }
    // A running view belongs to one session. If session 7 ends and session 8 opens on the device
    // before the next rebuild, the view is still running but the ids differ, so the content is
    // made anew.
    const bool sameSession = target != View::running || (session && m_runningSessionId == session->id);
    // The last test builds a view again when its content is missing. For View::none having no
    // content is the normal state, so it is left out.
    if (target != m_view || !sameSession || (target != View::none && !m_content)) {
        clearContent();
        m_view = target;
        switch (target) {
        case View::none:
            break;
        case View::start:
            // Done only when the form is shown anew. A plain refresh skips this branch, and so the
            // choices last through floor reloads.
            resetStart();
            buildStart();
            break;
        case View::maintenance:
            buildMaintenance();
            break;
        case View::running:
            m_running = new RunningSessionView(*this, m_floor, *found, *session, this);
            m_runningSessionId = session->id;
            m_content = m_running;
            break;
        }
        if (m_content) {
            m_column->addWidget(m_content);
            // A widget made under a parent that is already on screen starts out hidden, so it
            // needs an explicit show().
            m_content->show();
        }
    }
    // This also runs right after a build: buildStart() leaves the chip areas empty, and
    // refreshStart() fills them.
    if (m_view == View::start && found)
        refreshStart(*found);
    else if (m_view == View::running && found && session && m_running)
        m_running->setSession(*found, *session);
}

// ---- start form ----

void DeviceSessionPanel::resetStart()
{
    // The last session's customer, duration and the rest must not start the
    // next one at a single press. The customer goes first: clearing the name
    // then keeps nothing attached.
    m_pickedCustomer.reset();
    // With no customer attached onNameEdited() does nothing, so an edit reported from here cannot
    // start a second rebuild() inside the one that is running.
    m_name->setText(QString());
    m_minutes->setText(QString());
    // An empty choice makes the next refreshStart() take the tariff the floor offers for the
    // device.
    m_chosenTariff.reset();
    m_durationPreset.reset();
    m_customDuration = false;
    m_controllerCount = 1;
    m_chosenGame.reset();
}

// Makes the lasting frame of the form and records in m_form the parts that refreshStart() must
// reach later. The hint and the body are siblings, and refreshStart() shows one or the other.
void DeviceSessionPanel::buildStart()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("startForm"));
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *hint = new TextView(QStringLiteral("اول یک تعرفه بساز (صفحهٔ «تعرفهها»)."), appTextStyle(14).withHeight(1.7),
                              &LauncherPalette::textMuted, m_content);
    hint->setObjectName(QStringLiteral("noTariffHint"));
    hint->setWrap(true);
    m_form.hint = hint;
    outer->addWidget(hint);

    m_form.body = new QWidget(m_content);
    outer->addWidget(m_form.body);
    auto *column = new QVBoxLayout(m_form.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_form.tariffChips = new QWidget;
    m_form.tariffs = new FlowLayout(m_form.tariffChips, 8, 8);
    column->addWidget(captioned(QStringLiteral("تعرفه"), m_form.tariffChips, m_form.body));

    auto *controllerChips = new QWidget;
    m_form.controllers = new FlowLayout(controllerChips, 8, 8);
    m_form.controllerBlock = captioned(QStringLiteral("تعداد دسته"), controllerChips, m_form.body);
    column->addWidget(m_form.controllerBlock);

    // The slot stays empty until refreshStart() meets a console, because a GamePicker reads its
    // suggestions from the store as soon as it is made.
    m_form.gameSlot = new QWidget;
    auto *gameColumn = new QVBoxLayout(m_form.gameSlot);
    gameColumn->setContentsMargins(0, 0, 0, 0);
    m_form.gameBlock =
        captioned(QStringLiteral("بازی (اختیاری؛ وسط نشست هم میشود عوضش کرد)"), m_form.gameSlot, m_form.body);
    m_form.gameBlock->setObjectName(QStringLiteral("startGames"));
    column->addWidget(m_form.gameBlock);

    auto *durationChips = new QWidget;
    m_form.durations = new FlowLayout(durationChips, 8, 8);
    column->addWidget(captioned(QStringLiteral("مدت (اختیاری؛ برای نشست پیشپرداخت)"), durationChips, m_form.body));

    // Bound to m_minutes, which belongs to the panel, so the typed minutes are kept while another
    // duration hides the field. start() reads them only for a custom duration.
    m_form.minutes = new NumberField(QStringLiteral("دقیقه"), m_minutes, QStringLiteral("دقیقه"), QString(), m_form.body);
    m_form.minutes->setObjectName(QStringLiteral("customMinutes"));
    m_form.minutes->setFixedWidth(200);
    column->addWidget(m_form.minutes, 0, Qt::AlignLeading);

    auto *customerRow = new QWidget;
    auto *row = new QHBoxLayout(customerRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *name = editorField(m_name, QString(), customerRow);
    name->setObjectName(QStringLiteral("customerName"));
    name->setIcon(QStringLiteral("person"));
    name->setOnChanged([this](const QString &text) { onNameEdited(text); });
    row->addWidget(name, 1);
    auto *registered = new GhostButton(QStringLiteral("ثبتشدهها"), [this] { pickCustomer(); }, 48, customerRow);
    registered->setIcon(QStringLiteral("contacts"));
    registered->setObjectName(QStringLiteral("pickCustomer"));
    row->addWidget(registered);
    column->addWidget(captioned(QStringLiteral("نام مشتری (اختیاری)"), customerRow, m_form.body));

    m_form.pillSlot = new QWidget(m_form.body);
    auto *pillRow = new QHBoxLayout(m_form.pillSlot);
    pillRow->setContentsMargins(0, 0, 0, 0);
    // The stretch takes up the rest of the row. The pill is later inserted at index 0, ahead of
    // it, and so stays at the leading edge.
    pillRow->addStretch(1);
    column->addWidget(m_form.pillSlot);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    auto *startButton = new PrimaryButton(QStringLiteral("شروع نشست"), [this] { start(); }, 52, m_form.body);
    startButton->setIcon(QStringLiteral("play_arrow"));
    startButton->setObjectName(QStringLiteral("startSession"));
    actions->addWidget(startButton, 1);
    auto *repairButton = new GhostButton(QStringLiteral("تعمیر"), [this] { repair(); }, 52, m_form.body);
    repairButton->setIcon(QStringLiteral("build"));
    repairButton->setObjectName(QStringLiteral("repair"));
    actions->addWidget(repairButton);
    column->addSpacing(4);
    column->addLayout(actions);
}

// Brings the form in line with the choices and the floor's snapshot. A chip gets its selected
// state when it is made, so chips are cleared and made again, while the text fields and the game
// picker stay and keep what is being typed.
void DeviceSessionPanel::refreshStart(const Device &device)
{
    const std::vector<Tariff> &tariffs = m_floor.tariffs();
    m_form.hint->setVisible(tariffs.empty());
    m_form.body->setVisible(!tariffs.empty());
    if (tariffs.empty())
        return;

    // With nothing chosen yet the floor's offer is taken, as a copy that does not depend on the
    // floor's list. If there is no offer, no chip is marked and start() returns without doing
    // anything.
    if (!m_chosenTariff) {
        if (const Tariff *offered = m_floor.tariffFor(device))
            m_chosenTariff = *offered;
    } else {
        // The chosen tariff as the floor holds it now.
        for (const Tariff &t : tariffs) {
            // Matched by id, so a new name or new rates reach the chips, the controller prices and
            // start() without a fresh choice.
            if (t.id == m_chosenTariff->id)
                m_chosenTariff = t;
        }
    }

    m_form.tariffs->clear();
    for (const Tariff &t : tariffs) {
        // The handler captures its own copy of the tariff, since it runs later, when the list it
        // came from may have been replaced.
        auto *chip = optionChip(t.name, m_chosenTariff && t.id == m_chosenTariff->id, [this, t] { chooseTariff(t); },
                                std::nullopt, m_form.tariffChips);
        chip->setObjectName(QStringLiteral("tariff-%1").arg(t.id));
        m_form.tariffs->addWidget(chip);
    }

    // Controllers are offered only when the tariff prices them. For other tariffs the block is
    // hidden and start() sends a count of 1.
    const bool perController = m_chosenTariff && m_chosenTariff->hasControllerRates();
    m_form.controllerBlock->setVisible(perController);
    m_form.controllers->clear();
    if (perController) {
        QWidget *area = m_form.controllers->parentWidget();
        // Counts begin at 1 and include the maximum: with maxControllers() at 4 the chips are 1,
        // 2, 3 and 4.
        for (int n = 1; n <= m_chosenTariff->maxControllers(); ++n) {
            auto *chip = optionChip(controllerChipLabel(*m_chosenTariff, n), n == m_controllerCount,
                                    [this, n] { chooseControllers(n); }, std::nullopt, area);
            chip->setObjectName(QStringLiteral("controllers-%1").arg(n));
            m_form.controllers->addWidget(chip);
        }
    }

    const bool console = device.kind == DeviceKind::console;
    m_form.gameBlock->setVisible(console);
    if (console) {
        // The picker is made once for each showing of the form, so a game name half typed in it
        // survives the rebuild() that follows a choice. It does not mark a choice by itself: the
        // callback goes to chooseGame(), and the new value comes back through follow() below.
        if (!m_form.games) {
            m_form.games = new GamePicker(m_floor, m_chosenGame, [this](const std::optional<QString> &game) {
                chooseGame(game);
            }, true, 14, m_form.gameSlot);
            m_form.gameSlot->layout()->addWidget(m_form.games);
            m_form.games->show();
        }
        m_form.games->follow(m_chosenGame);
    }

    m_form.durations->clear();
    const QStringList labels = durationLabels();
    QWidget *durationArea = m_form.durations->parentWidget();
    // At most one chip is marked. The custom flag is looked at first, then the preset, and the
    // open chip is marked when neither is set.
    for (int i = 0; i < labels.size(); ++i) {
        OptionChip *chip = nullptr;
        if (i == 0) {
            chip = optionChip(labels[i], !m_customDuration && !m_durationPreset, [this] { choosePreset(std::nullopt); },
                              std::nullopt, durationArea);
            chip->setObjectName(QStringLiteral("duration-open"));
        } else if (i == labels.size() - 1) {
            chip = optionChip(labels[i], m_customDuration, [this] { chooseCustom(); }, std::nullopt, durationArea);
            chip->setObjectName(QStringLiteral("duration-custom"));
        } else {
            // The open chip in front shifts the labels by one: i = 3 belongs to presets[2], which
            // is 120 minutes.
            const int minutes = presets[i - 1];
            chip = optionChip(labels[i], !m_customDuration && m_durationPreset == minutes,
                              [this, minutes] { choosePreset(minutes); }, std::nullopt, durationArea);
            chip->setObjectName(QStringLiteral("duration-%1").arg(minutes));
        }
        m_form.durations->addWidget(chip);
    }
    m_form.minutes->setVisible(m_customDuration);

    // The pill is replaced, not updated. The old one is hidden now because deleteLater() waits for
    // the event loop and both would show until then.
    if (m_form.pill) {
        m_form.pill->hide();
        m_form.pill->deleteLater();
        m_form.pill = nullptr;
    }
    if (m_pickedCustomer) {
        m_form.pill = new BalancePill(*m_pickedCustomer, m_form.pillSlot);
        m_form.pill->setObjectName(QStringLiteral("customerBalance"));
        // The cast relies on buildStart() having given pillSlot a QHBoxLayout; change both
        // together.
        static_cast<QHBoxLayout *>(m_form.pillSlot->layout())->insertWidget(0, m_form.pill);
        m_form.pill->show();
    }
    m_form.pillSlot->setVisible(m_pickedCustomer.has_value());
}

void DeviceSessionPanel::chooseTariff(const Tariff &tariff)
{
    m_chosenTariff = tariff;
    // Keeps the count within the new tariff's range: 4 controllers chosen and then a tariff with a
    // maximum of 2 leaves 2. A count already in range is kept.
    if (m_controllerCount > tariff.maxControllers())
        m_controllerCount = tariff.maxControllers();
    // This comes last because the tariff may be held by the chip whose handler is running, and the
    // chips are cleared in there.
    rebuild();
}

void DeviceSessionPanel::chooseControllers(int count)
{
    m_controllerCount = count;
    rebuild();
}

// An empty value means an open session, which start() passes on as no limit. The custom flag must
// be turned off here, or it would go on winning over the preset.
void DeviceSessionPanel::choosePreset(std::optional<int> minutes)
{
    m_durationPreset = minutes;
    m_customDuration = false;
    rebuild();
}

void DeviceSessionPanel::chooseCustom()
{
    // The preset is left as it was. The flag overrides it both in the chip marks and in start().
    m_customDuration = true;
    rebuild();
}

void DeviceSessionPanel::chooseGame(const std::optional<QString> &game)
{
    m_chosenGame = game;
    rebuild();
}

// A registered customer stays attached only while the field still reads as their name, blanks at
// the ends aside. With ABC picked, a trailing space keeps the link and AB drops it; typing ABC
// again does not bring it back, only a new pick does. Other edits cause no rebuild.
void DeviceSessionPanel::onNameEdited(const QString &text)
{
    if (m_pickedCustomer && text.trimmed() != m_pickedCustomer->name) {
        m_pickedCustomer.reset();
        rebuild();
    }
}

void DeviceSessionPanel::pickCustomer()
{
    QPointer<DeviceSessionPanel> self(this);
    showCustomerPicker(this, m_floor, [self](std::optional<Customer> picked) {
        // A late answer for a panel that is gone or whose device left the hall
        // is dropped.
        if (!self || !picked || !self->device())
            return;
        // Set before the text, so that an edit reported by setText() is compared with the new
        // customer's name and keeps the link.
        self->m_pickedCustomer = picked;
        self->m_name->setText(picked->name);
        self->rebuild();
    });
}

// Turns the choices into one startSession() call. The form is not cleared here: the running view
// appears when the floor reports the change and rebuild() finds the session.
void DeviceSessionPanel::start()
{
    const Device *found = device();
    if (!m_chosenTariff || !found)
        return;
    std::optional<qint64> limit;
    if (m_customDuration) {
        // The limit is kept in minutes. The largest value accepted is 153722867280912930, which
        // makes 9223372036854775800 seconds; one minute more would pass the qint64 maximum.
        const qint64 minutes = readIntField(*m_minutes);
        // Minutes whose seconds do not fit in 64 bits are refused alike.
        if (minutes < 1 || minutes > std::numeric_limits<qint64>::max() / 60) {
            toast(kNeedMinutes);
            return;
        }
        limit = minutes;
    } else if (m_durationPreset) {
        limit = *m_durationPreset;
    }
    // The id, the kind and the tariff are copied out before the write, so the call does not lean
    // on a pointer into the floor's list or on a choice that a rebuild may reset.
    const qint64 deviceId = found->id;
    const bool console = found->kind == DeviceKind::console;
    const Tariff tariff = *m_chosenTariff;
    StoreStartSessionFields fields;
    // m_controllerCount can still hold a count chosen under another tariff, so it counts only
    // where the tariff has controller rates.
    fields.controllers = tariff.hasControllerRates() ? m_controllerCount : 1;
    // The text goes along with or without a registered customer. The id is added below only while
    // the link made by pickCustomer() holds.
    fields.customer = m_name->text();
    // The game goes in with the session, in one transaction.
    if (console)
        fields.game = m_chosenGame;
    const std::optional<qint64> customerId =
        m_pickedCustomer ? std::optional<qint64>(m_pickedCustomer->id) : std::nullopt;
    BraxStore &store = m_floor.store();
    const std::optional<QString> refused =
        m_floor.run([&] { store.startSession(customerId, deviceId, limit, tariff, fields); });
    if (refused)
        toast(*refused);
}

// This and endRepair() differ only in the flag they store. Neither touches the view, which follows
// when the floor's change reaches rebuild().
void DeviceSessionPanel::repair()
{
    const qint64 id = m_deviceId;
    BraxStore &store = m_floor.store();
    if (const std::optional<QString> refused = m_floor.run([&] { store.setMaintenance(id, true); }))
        toast(*refused);
}

void DeviceSessionPanel::endRepair()
{
    const qint64 id = m_deviceId;
    BraxStore &store = m_floor.store();
    if (const std::optional<QString> refused = m_floor.run([&] { store.setMaintenance(id, false); }))
        toast(*refused);
}

// ---- maintenance view ----

void DeviceSessionPanel::buildMaintenance()
{
    // The view holds only fixed text and one button, so rebuild() has no refresh step for it.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("maintenanceView"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(14);
    column->addWidget(new IconView(QStringLiteral("build_circle"), 56, &LauncherPalette::textMuted, m_content), 0,
                      Qt::AlignHCenter);
    auto *text = new TextView(QStringLiteral("این دستگاه در حال تعمیر است و نشست نمیگیرد."),
                              appTextStyle(14.5).withHeight(1.7), &LauncherPalette::textMuted, m_content);
    text->setWrap(true);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(text);
    auto *done = new PrimaryButton(QStringLiteral("تعمیر تمام شد؛ آزاد کن"), [this] { endRepair(); }, 52, m_content);
    done->setIcon(QStringLiteral("check"));
    done->setObjectName(QStringLiteral("endRepair"));
    column->addSpacing(4);
    column->addWidget(done);
}

// ---- running session: transfer and bill ----

void DeviceSessionPanel::transferSession()
{
    const Device *found = device();
    if (!found)
        return;
    const SessionRow *session = m_floor.sessionOf(found->id);
    if (!session)
        return;
    // The answer comes later, when pointers into the floor's lists may be stale, so the callbacks
    // carry only the session id and copies of the devices.
    const qint64 sessionId = session->id;
    std::vector<Device> candidates;
    for (const Device &d : m_floor.devices()) {
        // Free means neither in repair nor in a session. The panel's own device drops out by the
        // same test, since it has the session being moved.
        if (!d.maintenance && !m_floor.sessionOf(d.id))
            candidates.push_back(d);
    }
    if (candidates.empty()) {
        toast(QStringLiteral("دستگاه آزادی برای انتقال نیست"));
        return;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("swap_horiz");
    options.subtitle = QStringLiteral("همین نشست ادامه پیدا میکند؛ زمان دو بار حساب نمیشود.");
    QPointer<DeviceSessionPanel> self(this);
    showAppDialog<qint64>(
        this, QStringLiteral("انتقال به کدام دستگاه؟"),
        [candidates](AppDialog *dialog) -> QWidget * {
            auto *body = new QWidget;
            auto *flow = new FlowLayout(body, 8, 8);
            for (const Device &d : candidates) {
                const qint64 id = d.id;
                // The id given to pop() is the target that the answer callback below receives.
                auto *chip = optionChip(d.name, false, [dialog, id] { dialog->pop(id); }, std::nullopt, body);
                chip->setIcon(DeviceTile::kindIcon(d.kind), &LauncherPalette::accent);
                chip->setObjectName(QStringLiteral("target-%1").arg(id));
                flow->addWidget(chip);
            }
            return body;
        },
        [self, sessionId](std::optional<qint64> target) {
            // Nothing is moved when the panel is gone, no device was chosen, or the panel's own
            // device has left the hall in the meantime.
            if (!self || !target || !self->device())
                return;
            BraxStore &store = self->m_floor.store();
            const std::optional<QString> refused =
                self->m_floor.run([&] { store.moveSession(sessionId, *target); });
            // Tested again because the write may lead to the panel being destroyed before run()
            // returns.
            if (refused && self)
                self->toast(*refused);
        },
        options);
}

void DeviceSessionPanel::openBill(const Device &device, const SessionRow &session)
{
    AppDialogOptions options;
    options.icon = QStringLiteral("receipt_long");
    options.width = 520;
    // Capturing this reference ties the dialog's builder to the floor itself and not to the panel.
    FloorController &floor = m_floor;
    // The device and the session are captured by value, so the bill is made from the session as it
    // stood when opened. The result callback is empty, as the panel learns of a closed session
    // through the floor.
    showAppDialog(
        this, SessionBill::title(device),
        [&floor, device, session](AppDialog *dialog) -> QWidget * {
            // The bill may report its amount after the dialog is gone; the QPointer is then null
            // and nothing is popped.
            QPointer<AppDialog> owner(dialog);
            return new SessionBill(floor, device, session, [owner](qint64 amount) {
                if (owner)
                    owner->pop(amount);
            });
        },
        [](const QVariant &) {}, options);
}
