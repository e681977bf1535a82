/*
 * Builds the form for one device once, then refreshes the parts that depend on data each time
 * rebuild runs. Choices of kind and group go only into the drafts of the shared state and request
 * a rebuild, which reads them back into the chips. Saving gathers those drafts and the two text
 * editors into one store call, while choosing a model or removing the device goes to the store
 * without touching the drafts. These three actions look the device up again through the state and
 * do nothing when it is not found.
 */
#include "features/dashboard/settings_tab.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/dashboard/dash_card.h"
#include "features/dashboard/device_dashboard_state.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 700;
constexpr int kCardGap = 14;

// Returned without a parent, so the caller has to place it in a layout or a card that takes it
// over.
TextView *mutedText(const QString &text)
{
    auto *view = new TextView(text, TextRole::body(), &LauncherPalette::textMuted);
    view->setWrap(true);
    return view;
}

} // namespace

SettingsTab::SettingsTab(DeviceDashboardState &state, QWidget *parent) : DashTabBody(state, parent)
{
    setObjectName(QStringLiteral("settingsTab"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 24);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kCardGap);
    outer->addStretch(1);
    outer->addWidget(column, 100, Qt::AlignTop);
    outer->addStretch(1);

    // The device's own fields, saved together.
    auto *specs = new QWidget;
    m_specs = new QVBoxLayout(specs);
    m_specs->setContentsMargins(0, 0, 0, 0);
    m_specs->setSpacing(0);
    m_specs->addWidget(caption(QStringLiteral("نام")));
    // The field works on the state's own editor, and save() reads the text from that editor, not
    // from this widget.
    m_nameField = DeviceDashboardState::textField(m_state.nameEditor(), QStringLiteral("نام دستگاه"), nameLimit);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_specs->addWidget(m_nameField);
    m_specs->addWidget(caption(QStringLiteral("نوع")));
    std::vector<std::pair<ChipChoice::Key, QString>> kinds;
    for (DeviceKind kind : {DeviceKind::pc, DeviceKind::console, DeviceKind::other})
        kinds.emplace_back(qint64(kind), label(kind));
    // Enum values travel as integer keys and are cast back in the callback. An empty key is
    // ignored because a device must have some kind, unlike the group, where an empty key means "no
    // group".
    m_kinds = DeviceDashboardState::chips(kinds, qint64(m_state.draftKind), [this](ChipChoice::Key key) {
        if (key)
            chooseKind(DeviceKind(*key));
    });
    m_kinds->setObjectName(QStringLiteral("kindChips"));
    m_specs->addWidget(m_kinds);
    m_specs->addWidget(caption(QStringLiteral("گروه (تعرفهٔ پیشفرض از گروه میآید)")));
    // The group chips are replaced on every rebuild; this fixed slot keeps their place between the
    // two captions, so the new ones do not land at the end of the column.
    m_groupSlot = new QWidget;
    m_groupSlotLayout = new QVBoxLayout(m_groupSlot);
    m_groupSlotLayout->setContentsMargins(0, 0, 0, 0);
    m_specs->addWidget(m_groupSlot);
    m_specs->addWidget(caption(QStringLiteral("یادداشت")));
    m_noteField = DeviceDashboardState::textField(m_state.noteEditor(), QStringLiteral("مثلاً «کارت گرافیک عوض شده»"),
                                                  noteLimit);
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_specs->addWidget(m_noteField);
    m_specs->addSpacing(18);
    m_save = new PrimaryButton(QStringLiteral("ذخیره"), [this] { save(); }, 46);
    m_save->setObjectName(QStringLiteral("saveDevice"));
    m_save->setIcon(QStringLiteral("check"));
    m_specs->addWidget(m_save);
    cards->addWidget(new DashCard(QStringLiteral("edit"), QStringLiteral("مشخصات دستگاه"), specs));

    // The body is only a placeholder: rebuild() swaps in either the hint or the model chips.
    m_modelCard = new DashCard(QStringLiteral("view_in_ar"), QStringLiteral("مدل در نقشهٔ سهبعدی"), new QWidget,
                               nullptr, ColorRef(&LauncherPalette::accentDeep));
    cards->addWidget(m_modelCard);

    auto *removal = new QWidget;
    auto *removalCol = new QVBoxLayout(removal);
    removalCol->setContentsMargins(0, 0, 0, 0);
    removalCol->setSpacing(12);
    removalCol->addWidget(mutedText(QStringLiteral(
        "دستگاه از سالن برداشته میشود؛ سوابق نشستهای قبلی آن در گزارشها میماند. اگر نشست باز دارد اول باید بسته شود.")));
    // The label stays empty until rebuild() puts the device's name into it.
    m_remove = new GhostButton(QString(), [this] { removeDevice(); }, 44);
    m_remove->setObjectName(QStringLiteral("removeDevice"));
    m_remove->setIcon(QStringLiteral("delete_outline"));
    removalCol->addWidget(m_remove, 0, Qt::AlignLeading);
    cards->addWidget(new DashCard(QStringLiteral("delete"), QStringLiteral("حذف دستگاه"), removal, nullptr,
                                  ColorRef(&LauncherPalette::danger)));
}

QWidget *SettingsTab::caption(const QString &text)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 14, 0, 6);
    auto *view = new TextView(text, TextRole::smallLabel().withWeight(700), &LauncherPalette::textMuted);
    col->addWidget(view);
    return box;
}

// Kind and group are shown from the drafts, so an unsaved choice stays visible, while the model
// and the name on the removal button come from the device itself.
void SettingsTab::rebuild(const Device &device, int)
{
    m_kinds->setChosen(qint64(m_state.draftKind));

    // The groups of the draft kind and of kind other, after "no group".
    std::vector<std::pair<ChipChoice::Key, QString>> groups{{std::nullopt, QStringLiteral("بدون گروه")}};
    for (const DeviceGroup &g : m_state.floor().groups()) {
        if (g.kind == m_state.draftKind || g.kind == DeviceKind::other)
            groups.emplace_back(g.id, g.name);
    }
    // These chips call chooseGroup(), which requests a rebuild, so the old widget may still be on
    // the call stack here. Hiding it takes it off the screen at once, and deleteLater() leaves its
    // destruction to the event loop.
    if (m_groups) {
        m_groupSlotLayout->removeWidget(m_groups);
        m_groups->hide();
        m_groups->deleteLater();
    }
    m_groups = DeviceDashboardState::chips(groups, m_state.draftGroupId,
                                           [this](ChipChoice::Key key) { chooseGroup(key); });
    m_groups->setObjectName(QStringLiteral("groupChips"));
    m_groupSlotLayout->addWidget(m_groups);

    if (!device.gx) {
        // Cleared so that modelChips() does not hand out the chips of an earlier rebuild.
        m_models = nullptr;
        auto *hint = mutedText(QStringLiteral("این دستگاه هنوز در نقشهٔ سهبعدی جا نشده؛ یک بار صفحهٔ سهبعدی را باز کن."));
        hint->setObjectName(QStringLiteral("modelHint"));
        m_modelCard->setBody(hint);
    } else {
        std::vector<std::pair<ChipChoice::Key, QString>> models;
        for (DeviceModel model :
             {DeviceModel::pc, DeviceModel::pcVip, DeviceModel::ps5, DeviceModel::xbox, DeviceModel::sim})
            models.emplace_back(qint64(model), label(model));
        // The chosen chip follows the effective model of the device, not a draft, so after a write
        // it shows what the device reports.
        m_models = DeviceDashboardState::chips(models, qint64(device.effectiveModel()), [this](ChipChoice::Key key) {
            if (key)
                chooseModel(DeviceModel(*key));
        });
        m_models->setObjectName(QStringLiteral("modelChips"));
        m_modelCard->setBody(m_models);
    }
    m_remove->setLabel(QStringLiteral("حذف «") + device.name + QStringLiteral("»"));
}

// Changes the draft kind and drops a draft group that does not fit it. With a pc group drafted,
// switching to console finds the group's kind different, so the draft falls back to no group. A
// group that is no longer in the floor's list is dropped too, since keep then stays false.
void SettingsTab::chooseKind(DeviceKind kind)
{
    m_state.draftKind = kind;
    if (m_state.draftGroupId) {
        bool keep = false;
        for (const DeviceGroup &g : m_state.floor().groups()) {
            if (g.id == *m_state.draftGroupId)
                keep = g.kind == kind;
        }
        if (!keep)
            m_state.draftGroupId.reset();
    }
    m_state.requestRebuild();
}

// Only the draft changes; the store learns of the group in save(). An empty value stands for no
// group.
void SettingsTab::chooseGroup(std::optional<qint64> groupId)
{
    m_state.draftGroupId = groupId;
    m_state.requestRebuild();
}

void SettingsTab::save()
{
    const Device *device = m_state.findDevice();
    if (!device)
        return;
    // The note is trimmed first, so one made of spaces counts as empty and fields.note is then
    // left unset.
    const QString note = m_state.noteEditor()->text().trimmed();
    StoreDeviceFields fields;
    fields.id = device->id;
    // The form has no input for the zone, so the present one is carried over into the saved
    // fields.
    fields.zone = device->zone;
    if (!note.isEmpty())
        fields.note = note;
    const QString name = m_state.nameEditor()->text();
    const DeviceKind kind = m_state.draftKind;
    const std::optional<qint64> group = m_state.draftGroupId;
    BraxStore &store = m_state.floor().store();
    m_state.runAndReport([&] { store.saveDevice(name, kind, group, fields); }, QStringLiteral("ذخیره شد"));
}

// Places the device again on its own cell with its own rotation, so the model is the only thing
// that differs. Without both coordinates there is no cell to pass, and nothing is written.
void SettingsTab::chooseModel(DeviceModel model)
{
    const Device *device = m_state.findDevice();
    if (!device || !device->gx || !device->gy)
        return;
    // The closure works on copies, so it does not depend on the device pointer staying valid while
    // the store is being changed.
    const qint64 id = device->id, gx = *device->gx, gy = *device->gy;
    const int rot = device->rot;
    BraxStore &store = m_state.floor().store();
    m_state.runAndReport([&] { store.placeDevice(id, gx, gy, model, rot); });
}

void SettingsTab::removeDevice()
{
    const Device *device = m_state.findDevice();
    if (!device)
        return;
    // Checked before the question is asked, so nobody confirms a removal that would then be
    // refused.
    if (m_state.floor().sessionOf(device->id)) {
        m_state.showResult(QStringLiteral("این دستگاه نشست باز دارد؛ اول نشست را ببند"));
        return;
    }
    const qint64 id = device->id;
    // The answer arrives through a callback, so the closure holds a guarded pointer and the id. It
    // captures neither this tab nor the device pointer, as both may be gone by then.
    QPointer<DeviceDashboardState> state(&m_state);
    showConfirmDialog(
        m_state.host(), QStringLiteral("حذف «") + device->name + QStringLiteral("»؟"),
        QStringLiteral("دستگاه از سالن حذف میشود."), QStringLiteral("حذف"),
        [state, id](bool ok) {
            // The dashboard may have closed, or the device left the hall,
            // while the question waited.
            if (!ok || !state || !state->isShown() || !state->findDevice())
                return;
            BraxStore &store = state->floor().store();
            // A result with text is a message to show, and the dashboard stays open; an empty one
            // means the device was archived, so its dashboard closes.
            const std::optional<QString> result = state->floor().run([&] { store.archiveDevice(id); });
            if (result)
                state->showResult(result);
            else
                state->close();
        },
        true);
}
