/*
 * Builds the dialog that adds, edits or removes a device. showDeviceEditor() fills a shared
 * DeviceForm from the device, if one is given, and body() lays out fields and chips that write
 * into that form. Nothing reaches the store until save or a confirmed removal, both of which go
 * through FloorController::run(). Success closes the dialog with true; an error is shown as a
 * toast and leaves it open with the input intact.
 */
#include "features/device_editor.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/commerce_widgets.h"
#include "features/dialogs.h"
#include "features/editor_field.h"
#include "features/group_colors.h"
#include "features/option_chip.h"
#include "ui/flow_layout.h"
#include "ui/ghost_button.h"
#include "ui/primary_button.h"
#include "ui/text_controller.h"
#include "ui/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// What the editor edits; it lives as long as the dialog.
struct DeviceForm
{
    // Empty for a new device. It decides whether the remove button exists and whether saving
    // passes an id.
    std::optional<Device> device;
    TextController name;
    TextController note;
    DeviceKind kind = DeviceKind::pc;
    std::optional<qint64> groupId;
    // Each chip is stored with the value it stands for. The pointers are not owned here; the chips
    // belong to the dialog's widgets.
    std::vector<std::pair<OptionChip *, DeviceKind>> kindChips;
    std::vector<std::pair<OptionChip *, std::optional<qint64>>> groupChips;

    // Makes each set of chips exclusive by setting all of them from the chosen value. An empty
    // groupId matches the chip for no group. If the device's group is not among the listed ones,
    // no group chip is lit and the id stays until another chip is picked.
    void showChoices()
    {
        for (auto &[chip, k] : kindChips)
            chip->setSelected(k == kind);
        for (auto &[chip, g] : groupChips)
            chip->setSelected(g == groupId);
    }
};

QWidget *body(AppDialog *dialog, FloorController &floor, const std::shared_ptr<DeviceForm> &form)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(fieldLabel(QStringLiteral("نام دستگاه")));
    auto *name = editorField(&form->name, QStringLiteral("مثلاً PC 12"));
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("نوع")));
    auto *kinds = new QWidget;
    auto *kindRow = new FlowLayout(kinds, 8, 8);
    for (const DeviceKind kind : {DeviceKind::pc, DeviceKind::console, DeviceKind::other}) {
        // The callback holds a share of the form, which keeps it alive as long as the chip can be
        // clicked, and its own copy of the loop value.
        auto *chip = optionChip(label(kind), false, [form, kind] {
            form->kind = kind;
            form->showChoices();
        });
        kindRow->addWidget(chip);
        form->kindChips.emplace_back(chip, kind);
    }
    column->addWidget(kinds);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("گروه")));
    auto *groups = new QWidget;
    auto *groupRow = new FlowLayout(groups, 8, 8);
    auto *none = optionChip(QStringLiteral("بدون گروه"), false, [form] {
        form->groupId.reset();
        form->showChoices();
    });
    groupRow->addWidget(none);
    form->groupChips.emplace_back(none, std::nullopt);
    for (const DeviceGroup &group : floor.groups()) {
        // The id is copied because the callback runs long after the loop and must not refer to the
        // group.
        const qint64 id = group.id;
        auto *chip = optionChip(group.name, false, [form, id] {
            form->groupId = id;
            form->showChoices();
        }, ColorRef(groupColor(group.color)));
        groupRow->addWidget(chip);
        form->groupChips.emplace_back(chip, id);
    }
    column->addWidget(groups);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("یادداشت (اختیاری)")));
    auto *note = editorField(&form->note, QStringLiteral("مثلاً کارت گرافیک RTX 4070"));
    note->setObjectName(QStringLiteral("note"));
    column->addWidget(note);
    column->addSpacing(20);
    // Shows the initial choice. It has to follow both loops, as it only reaches chips already
    // registered in the form.
    form->showChoices();

    // Callbacks can run once the dialog is closing or gone; the QPointer then turns null and they
    // stop. The controller is held as a plain pointer, so the floor must outlive the dialog.
    QPointer<AppDialog> guard(dialog);
    FloorController *controller = &floor;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    if (form->device) {
        auto *remove = new GhostButton(QStringLiteral("حذف"), [guard, controller, form] {
            // Copied so that the confirmation names and archives the same device, without relying
            // on the form when the answer arrives.
            const Device device = *form->device;
            showConfirmDialog(guard, QStringLiteral("حذف «") + device.name + QStringLiteral("»؟"),
                              QStringLiteral("سوابق نشستهای قبلی این دستگاه در تاریخچه میماند."),
                              QStringLiteral("حذف"), [guard, controller, device](bool ok) {
                                  // Checked at the time of the answer, not of the click, since the
                                  // editor may have closed while the question was open.
                                  if (!ok || !guard || guard->isClosing())
                                      return;
                                  // run() gives back an error text, or nothing on success. The
                                  // device is archived, not erased, in line with the promise above
                                  // that its past sessions stay in the history.
                                  const std::optional<QString> error =
                                      controller->run([&] { controller->store().archiveDevice(device.id); });
                                  if (error)
                                      toast(guard, error);
                                  else
                                      guard->pop(true);
                              }, true);
        }, 48);
        remove->setIcon(QStringLiteral("delete_outline"));
        remove->setObjectName(QStringLiteral("remove"));
        buttons->addWidget(remove);
    }
    auto *save = new PrimaryButton(QStringLiteral("ذخیره"), [guard, controller, form] {
        if (!guard || guard->isClosing())
            return;
        StoreDeviceFields fields;
        // A new device leaves the id unset.
        if (form->device) {
            fields.id = form->device->id;
            // The editor does not show the zone: it stays as stored.
            fields.zone = form->device->zone;
        }
        // A note of spaces only counts as no note, and the field then stays unset. The name is
        // passed on exactly as typed.
        if (const QString note = form->note.text().trimmed(); !note.isEmpty())
            fields.note = note;
        // The form is read here, at the click, so the latest text and chip choices are saved.
        // Capturing by reference works because run() hands back its result before this function
        // goes on.
        const std::optional<QString> error = controller->run(
            [&] { controller->store().saveDevice(form->name.text(), form->kind, form->groupId, fields); });
        if (error)
            Toast::show(guard, *error, ToastKind::error);
        else
            guard->pop(true);
    }, 48);
    save->setIcon(QStringLiteral("check"));
    save->setObjectName(QStringLiteral("save"));
    // The stretch gives save all the width that remove does not need, or the whole row for a new
    // device.
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    return content;
}

} // namespace

// Returns the dialog from showAppDialog(); the outcome arrives through that dialog, with true
// after a save or a removal.
AppDialog *showDeviceEditor(QWidget *context, FloorController &floor, const std::optional<Device> &device)
{
    // Shared because the body's callbacks and the result handler outlive this function.
    auto form = std::make_shared<DeviceForm>();
    form->device = device;
    if (device) {
        form->name.setText(device->name);
        // A device without a note starts with an empty field.
        form->note.setText(device->note.value_or(QString()));
        form->kind = device->kind;
        form->groupId = device->groupId;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("desktop_windows");
    const QString title = device ? QStringLiteral("ویرایش «") + device->name + QStringLiteral("»")
                                 : QStringLiteral("دستگاه تازه");
    // The form goes with the last holder: the body's callbacks and onResult.
    return showAppDialog(
        context, title, [&floor, form](AppDialog *dialog) { return body(dialog, floor, form); },
        [form](const QVariant &) mutable { form.reset(); }, options);
}
