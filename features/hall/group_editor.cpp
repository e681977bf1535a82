/*
 * Edits a group through one shared form: showGroupEditor fills it from the given group, body binds
 * the fields, chips and swatches to it, and save and remove call the store inside the controller's
 * run. Handlers write straight into the form, so saving reads whatever it holds at that moment.
 * The form is shared because the handlers run after the function that made them has returned.
 * Those that act on the dialog also keep a guarded pointer and do nothing once it is gone or
 * closing. The controller must outlive the dialog.
 */
#include "features/hall/group_editor.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/chip_choice.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/hall/editor_buttons.h"
#include "features/hall/group_colors.h"
#include "ui/buttons/tap_area.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One round colour swatch; the chosen one wears a ring in text and a white
// check mark.
class Swatch : public TapArea
{
public:
    static constexpr int size = 38;

    // The index goes straight into groupColors() when painting, without wrapping, so it must be 0
    // to 5.
    Swatch(int index, std::function<void()> onTap) : TapArea(std::move(onTap)), m_index(index)
    {
        setFixedSize(size, size);
        setObjectName(QStringLiteral("swatch%1").arg(index));
    }

    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        setProperty("chosen", chosen);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring's pen is centred on this edge, 1.25 px to each side, so the inset of 1.5 keeps
        // it inside the widget. In 38 px the ring's box is 35 wide and the disc 26, which leaves a
        // gap between them.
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

private:
    int m_index;
    bool m_chosen = false;
};

struct GroupForm
{
    std::optional<DeviceGroup> group;
    TextController name;
    DeviceKind kind = DeviceKind::pc;
    std::optional<qint64> tariffId;
    int color = 0;
    // Not owned: the swatches belong to the dialog's content and must be alive when showColor
    // runs.
    std::vector<Swatch *> swatches;

    void showColor()
    {
        // Only the comparison wraps the index: a stored 7 rings swatch 1, yet the form keeps 7 and
        // saves it unless a swatch is tapped.
        for (std::size_t i = 0; i < swatches.size(); ++i)
            swatches[i]->setChosen(int(i) == groupColorIndex(color));
    }
};

void save(AppDialog *dialog, FloorController &floor, const GroupForm &form)
{
    const std::optional<qint64> id = form.group ? std::optional(form.group->id) : std::nullopt;
    // An empty result from run means success. Only then is the dialog popped, with true as its
    // result.
    const std::optional<QString> error =
        floor.run([&] { floor.store().saveGroup(form.name.text(), form.kind, form.tariffId, form.color, id); });
    if (error)
        Toast::show(dialog, *error, ToastKind::error);
    else
        dialog->pop(true);
}

void remove(AppDialog *dialog, FloorController &floor, const DeviceGroup &group)
{
    // The question is answered later, when the editor may be gone, so the callback holds a guard
    // and a copy of the id, not the group reference.
    QPointer<AppDialog> guard(dialog);
    showConfirmDialog(dialog, QStringLiteral("حذف گروه «") + group.name + QStringLiteral("»؟"),
                      QStringLiteral("دستگاههای این گروه میمانند و فقط بدون گروه میشوند."), QStringLiteral("حذف"),
                      [guard, &floor, id = group.id](bool ok) {
                          if (!ok || !guard || guard->isClosing())
                              return;
                          toast(guard, floor.run([&] { floor.store().archiveGroup(id); }));
                          guard->pop(true);
                      }, true);
}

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
    column->addWidget(ChipChoice::ofKinds(form->kind, [form](DeviceKind kind) { form->kind = kind; }));
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("تعرفهٔ پیشفرض")));
    auto *tariffs = new ChipChoice([form](ChipChoice::Key key) { form->tariffId = key; });
    // An empty key is a real choice here: it sets tariffId to nothing.
    tariffs->addChoice(QStringLiteral("بدون تعرفه"), std::nullopt);
    for (const Tariff &tariff : floor.tariffs())
        tariffs->addChoice(tariff.name, tariff.id);
    tariffs->setChosen(form->tariffId);
    column->addWidget(tariffs);
    column->addSpacing(14);

    column->addWidget(fieldLabel(QStringLiteral("رنگ")));
    auto *colors = new QHBoxLayout;
    colors->setSpacing(10);
    for (int i = 0; i < int(groupColors().size()); ++i) {
        auto *swatch = new Swatch(i, [form, i] {
            form->color = i;
            form->showColor();
        });
        colors->addWidget(swatch);
        form->swatches.push_back(swatch);
    }
    colors->addStretch(1);
    column->addLayout(colors);
    column->addSpacing(20);
    // Needs all the swatches in the list, or the later ones would miss their ring.
    form->showColor();

    QPointer<AppDialog> guard(dialog);
    FloorController *controller = &floor;
    std::function<void()> onRemove;
    // A new group leaves onRemove empty, as there is nothing to archive yet.
    if (form->group) {
        onRemove = [guard, controller, form] {
            if (guard && !guard->isClosing())
                remove(guard, *controller, *form->group);
        };
    }
    column->addLayout(editorButtons(QStringLiteral("حذف گروه"), onRemove, [guard, controller, form] {
        if (guard && !guard->isClosing())
            save(guard, *controller, *form);
    }));
    return content;
}

} // namespace

AppDialog *showGroupEditor(QWidget *context, FloorController &floor, const std::optional<DeviceGroup> &group)
{
    auto form = std::make_shared<GroupForm>();
    form->group = group;
    if (group) {
        form->name.setText(group->name);
        form->kind = group->kind;
        form->tariffId = group->tariffId;
        form->color = group->color;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("folder");
    options.subtitle = QStringLiteral("گروهها دستگاههای همنوع را دسته میکنند و تعرفهٔ پیشفرضشان را تعیین میکنند.");
    // The closing callback lets go of its share of the form; the handlers inside the dialog hold
    // their own.
    return showAppDialog(
        context, group ? QStringLiteral("ویرایش گروه") : QStringLiteral("گروه تازه"),
        [&floor, form](AppDialog *dialog) { return body(dialog, floor, form); },
        [form](const QVariant &) mutable { form.reset(); }, options);
}
