/*
 * Builds the dialog that creates or edits a device. showDeviceEditor() copies the device into a
 * shared DeviceForm, body() binds the fields and chips to that form, and the buttons lead to
 * save() or remove(), which run the store call through FloorController::run(). An error text from
 * there is shown as a toast and the dialog stays open; without one it closes with true. The
 * controller is captured by reference or plain pointer, so it must outlive the dialog.
 */
#include "features/hall/device_editor.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/chip_choice.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/hall/editor_buttons.h"
#include "features/hall/group_colors.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the editor edits; it lives as long as the dialog.
struct DeviceForm
{
    // Empty for a new device; it decides whether save() passes an id and whether a remove action
    // exists.
    std::optional<Device> device;
    TextController name;
    TextController note;
    DeviceKind kind = DeviceKind::pc;
    std::optional<qint64> groupId;
};

void save(AppDialog *dialog, FloorController &floor, const DeviceForm &form)
{
    StoreDeviceFields fields;
    if (form.device) {
        fields.id = form.device->id;
        // The editor does not show the zone: it stays as stored.
        fields.zone = form.device->zone;
    }
    // A note of nothing but spaces counts as none: fields.note is then left unset instead of
    // holding an empty text.
    if (const QString note = form.note.text().trimmed(); !note.isEmpty())
        fields.note = note;
    // The lambda refers to locals, so it is valid only during this call; run() hands back an error
    // text or nothing.
    const std::optional<QString> error =
        floor.run([&] { floor.store().saveDevice(form.name.text(), form.kind, form.groupId, fields); });
    if (error)
        Toast::show(dialog, *error, ToastKind::error);
    else
        dialog->pop(true);
}

void remove(AppDialog *dialog, FloorController &floor, const Device &device)
{
    // The answer may come after the editor has closed, so the callback holds a weak pointer to the
    // dialog and a copy of the id, and needs neither the device reference nor the form.
    QPointer<AppDialog> guard(dialog);
    showConfirmDialog(dialog, QStringLiteral("حذف «") + device.name + QStringLiteral("»؟"),
                      QStringLiteral("سوابق نشستهای قبلی این دستگاه در تاریخچه میماند."), QStringLiteral("حذف"),
                      [guard, &floor, id = device.id](bool ok) {
                          if (!ok || !guard || guard->isClosing())
                              return;
                          const std::optional<QString> error = floor.run([&] { floor.store().archiveDevice(id); });
                          if (error)
                              toast(guard, error);
                          else
                              guard->pop(true);
                      }, true);
}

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
    column->addWidget(ChipChoice::ofKinds(form->kind, [form](DeviceKind kind) { form->kind = kind; }));
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("گروه")));
    // The key is the group's id, or empty for the choice without a group, and goes into groupId as
    // it is.
    auto *groups = new ChipChoice([form](ChipChoice::Key key) { form->groupId = key; });
    groups->addChoice(QStringLiteral("بدون گروه"), std::nullopt);
    for (const DeviceGroup &group : floor.groups())
        groups->addChoice(group.name, group.id, ColorRef(groupColor(group.color)));
    groups->setChosen(form->groupId);
    column->addWidget(groups);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("یادداشت (اختیاری)")));
    auto *note = editorField(&form->note, QStringLiteral("مثلاً کارت گرافیک RTX 4070"));
    note->setObjectName(QStringLiteral("note"));
    column->addWidget(note);
    column->addSpacing(20);

    QPointer<AppDialog> guard(dialog);
    FloorController *controller = &floor;
    // Stays empty for a new device, which has nothing stored to remove, and is passed on that way
    // to editorButtons().
    std::function<void()> onRemove;
    if (form->device) {
        onRemove = [guard, controller, form] {
            if (guard && !guard->isClosing())
                remove(guard, *controller, *form->device);
        };
    }
    column->addLayout(editorButtons(QStringLiteral("حذف"), onRemove, [guard, controller, form] {
        if (guard && !guard->isClosing())
            save(guard, *controller, *form);
    }));
    return content;
}

} // namespace

AppDialog *showDeviceEditor(QWidget *context, FloorController &floor, const std::optional<Device> &device)
{
    auto form = std::make_shared<DeviceForm>();
    form->device = device;
    if (device) {
        form->name.setText(device->name);
        // A missing note is edited as an empty text, and save() turns an empty text back into a
        // missing note.
        form->note.setText(device->note.value_or(QString()));
        form->kind = device->kind;
        form->groupId = device->groupId;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("desktop_windows");
    const QString title = device ? QStringLiteral("ویرایش «") + device->name + QStringLiteral("»")
                                 : QStringLiteral("دستگاه تازه");
    // The form goes with its last holder: the body's callbacks or onResult.
    return showAppDialog(
        context, title, [&floor, form](AppDialog *dialog) { return body(dialog, floor, form); },
        [form](const QVariant &) mutable { form.reset(); }, options);
}
