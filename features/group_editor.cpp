/*
 * Builds the dialog that creates or edits a device group. showGroupEditor() fills a shared
 * GroupForm from the given group, and body() builds the widgets around it; taps on chips and
 * swatches write to the form and call showChoices(), which marks the choices again from the form's
 * values. Save and remove go through FloorController::run() to the store, and save closes the
 * dialog only when no error came back. The callbacks share ownership of the form, while the
 * controller is held by plain pointer or reference and must outlive the dialog.
 */
#include "features/group_editor.h"

#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/commerce_widgets.h"
#include "features/dialogs.h"
#include "features/editor_field.h"
#include "features/group_colors.h"
#include "features/option_chip.h"
#include "ui/flow_layout.h"
#include "ui/ghost_button.h"
#include "ui/icons.h"
#include "ui/palette_scope.h"
#include "ui/primary_button.h"
#include "ui/text_controller.h"
#include "ui/toast.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One round colour swatch; the chosen one wears a ring in text and a white
// check mark.
class Swatch : public QWidget
{
public:
    static constexpr int size = 38;

    Swatch(int index, std::function<void()> onTap) : m_index(index), m_onTap(std::move(onTap))
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("swatch%1").arg(index));
    }

    void setChosen(bool chosen)
    {
        // The flag drives the painting; the dynamic property repeats it for code that sees only a
        // QWidget, since this class is private to the file.
        m_chosen = chosen;
        setProperty("chosen", chosen);
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the ring inside the widget: in 38 pixels the box runs from 1.5 to 36.5,
        // and half of the 2.5 pen reaches out to 0.25. The disc below is inset by 4.5 more, so it
        // is 26 wide and leaves a gap to the ring.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (m_chosen) {
            p.setPen(QPen(pal->text, 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(groupColors()[std::size_t(m_index)]);
        p.drawEllipse(box.adjusted(4.5, 4.5, -4.5, -4.5));
        if (m_chosen)
            Icons::paint(p, QRectF(rect()), QStringLiteral("check"), 18, Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
            // The call runs on a copy, so the function object stays alive even if the action
            // destroys this swatch.
            const std::function<void()> action = m_onTap;
            callSafely("Swatch", action);
        }
    }

private:
    int m_index;
    std::function<void()> m_onTap;
    bool m_chosen = false;
};

// The values being edited plus the widgets that show them. The widget pointers own nothing: the
// widgets belong to the dialog's widget tree, and showChoices() may only run while they exist.
struct GroupForm
{
    std::optional<DeviceGroup> group;
    TextController name;
    DeviceKind kind = DeviceKind::pc;
    std::optional<qint64> tariffId;
    int color = 0;
    std::vector<std::pair<OptionChip *, DeviceKind>> kindChips;
    std::vector<std::pair<OptionChip *, std::optional<qint64>>> tariffChips;
    std::vector<Swatch *> swatches;

    void showChoices()
    {
        for (auto &[chip, k] : kindChips)
            chip->setSelected(k == kind);
        // Both sides are optionals, so the chip without a tariff, stored with nullopt, is selected
        // exactly when tariffId is empty.
        for (auto &[chip, t] : tariffChips)
            chip->setSelected(t == tariffId);
        // groupColorIndex() turns the stored colour number into a swatch position. The form's own
        // number is left alone, so it is saved unchanged unless a swatch is tapped.
        for (std::size_t i = 0; i < swatches.size(); ++i)
            swatches[i]->setChosen(int(i) == groupColorIndex(color));
    }
};

QWidget *body(AppDialog *dialog, FloorController &floor, const std::shared_ptr<GroupForm> &form)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(fieldLabel(QStringLiteral("نام گروه")));
    auto *name = editorField(&form->name, QStringLiteral("مثلاً VIP"));
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("نوع دستگاهها")));
    auto *kinds = new QWidget;
    auto *kindRow = new FlowLayout(kinds, 8, 8);
    for (const DeviceKind kind : {DeviceKind::pc, DeviceKind::console, DeviceKind::other}) {
        auto *chip = optionChip(label(kind), false, [form, kind] {
            form->kind = kind;
            form->showChoices();
        });
        kindRow->addWidget(chip);
        form->kindChips.emplace_back(chip, kind);
    }
    column->addWidget(kinds);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("تعرفهٔ پیشفرض")));
    auto *tariffs = new QWidget;
    auto *tariffRow = new FlowLayout(tariffs, 8, 8);
    auto *none = optionChip(QStringLiteral("بدون تعرفه"), false, [form] {
        form->tariffId.reset();
        form->showChoices();
    });
    tariffRow->addWidget(none);
    form->tariffChips.emplace_back(none, std::nullopt);
    for (const Tariff &tariff : floor.tariffs()) {
        // Copied out of the loop variable, because the tap comes long after the reference to the
        // tariff has gone.
        const qint64 id = tariff.id;
        auto *chip = optionChip(tariff.name, false, [form, id] {
            form->tariffId = id;
            form->showChoices();
        });
        tariffRow->addWidget(chip);
        form->tariffChips.emplace_back(chip, id);
    }
    column->addWidget(tariffs);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("رنگ")));
    auto *colors = new QHBoxLayout;
    colors->setSpacing(10);
    for (int i = 0; i < int(groupColors().size()); ++i) {
        auto *swatch = new Swatch(i, [form, i] {
            form->color = i;
            form->showChoices();
        });
        colors->addWidget(swatch);
        form->swatches.push_back(swatch);
    }
    colors->addStretch(1);
    column->addLayout(colors);
    column->addSpacing(20);
    // Chips and swatches were all created unselected; this first call marks the current ones and
    // so has to follow the loops that fill the three lists.
    form->showChoices();

    // The button callbacks can run late, the answer to the remove question in particular, so they
    // hold the dialog weakly: the guard turns null once the dialog is destroyed.
    QPointer<AppDialog> guard(dialog);
    FloorController *controller = &floor;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    if (form->group) {
        auto *remove = new GhostButton(QStringLiteral("حذف گروه"), [guard, controller, form] {
            const DeviceGroup group = *form->group;
            showConfirmDialog(guard, QStringLiteral("حذف گروه «") + group.name + QStringLiteral("»؟"),
                              QStringLiteral("دستگاههای این گروه میمانند و فقط بدون گروه میشوند."),
                              QStringLiteral("حذف"), [guard, controller, group](bool ok) {
                                  if (!ok || !guard || guard->isClosing())
                                      return;
                                  toast(guard, controller->run([&] { controller->store().archiveGroup(group.id); }));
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
        // An empty id goes to saveGroup() for a new group; otherwise it is the id of the group the
        // editor was opened on.
        const std::optional<qint64> id = form->group ? std::optional(form->group->id) : std::nullopt;
        const std::optional<QString> error = controller->run([&] {
            controller->store().saveGroup(form->name.text(), form->kind, form->tariffId, form->color, id);
        });
        if (error)
            Toast::show(guard, *error, ToastKind::error);
        else
            guard->pop(true);
    }, 48);
    save->setIcon(QStringLiteral("check"));
    save->setObjectName(QStringLiteral("save"));
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    return content;
}

} // namespace

AppDialog *showGroupEditor(QWidget *context, FloorController &floor, const std::optional<DeviceGroup> &group)
{
    auto form = std::make_shared<GroupForm>();
    form->group = group;
    // A new group keeps the form's defaults: an empty name, DeviceKind::pc, no tariff and colour
    // 0.
    if (group) {
        form->name.setText(group->name);
        form->kind = group->kind;
        form->tariffId = group->tariffId;
        form->color = group->color;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("folder");
    options.subtitle = QStringLiteral("گروهها دستگاههای همنوع را دسته میکنند و تعرفهٔ پیشفرضشان را تعیین میکنند.");
    return showAppDialog(
        context, group ? QStringLiteral("ویرایش گروه") : QStringLiteral("گروه تازه"),
        [&floor, form](AppDialog *dialog) { return body(dialog, floor, form); },
        [form](const QVariant &) mutable { form.reset(); }, options);
}
