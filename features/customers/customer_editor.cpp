/*
 * Builds a dialog of four text fields for a new or existing customer and writes the result through
 * FloorController::run. showCustomerEditor creates the text controllers under one owner object;
 * the dialog's body binds its fields to them, and save reads them back. An error text from run
 * becomes a toast over the open dialog, while success pops it. Deleting first asks for
 * confirmation, then follows the same pattern. However the dialog closes, its closing callback
 * releases the controllers and then calls onClosed.
 */
#include "features/customers/customer_editor.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The editor's texts, owned by the opener for as long as the editor is open.
struct EditorTexts
{
    // Parent of the four controllers: deleting it deletes them too.
    QObject *owner;
    TextController *name;
    TextController *phone;
    TextController *nationalId;
    TextController *note;
};

// Serves both creating and editing. The controllers are read at the moment of submitting, so a
// second try after an error picks up what was corrected meanwhile.
void save(QWidget *body, AppDialog *dialog, FloorController &floor, const std::optional<Customer> &customer,
          const EditorTexts &texts)
{
    const QString name = texts.name->text();
    const QString nationalId = texts.nationalId->text();
    // Digits typed on a Persian keyboard are stored as ASCII: «۰۹۱۲» becomes 0912.
    const QString phone = toLatinDigits(texts.phone->text());
    const QString note = texts.note->text();
    // An empty id asks the store for a new customer; an existing one is saved under its own id.
    const std::optional<qint64> id = customer ? std::optional<qint64>(customer->id) : std::nullopt;
    BraxStore &store = floor.store();
    // run yields a text when the save was refused and nullopt when it went through, so a value
    // here means failure.
    const std::optional<QString> error =
        floor.run([&] { store.saveCustomer(name, nationalId, phone, id, note); });
    if (error) {
        Toast::show(body, *error, ToastKind::error);
        return;
    }
    dialog->pop();
}

// Archives the customer after a confirmation. The answer arrives in a callback after this function
// has returned, so the callback holds its own copy of the id and guarded pointers to the editor;
// floor is held by reference and must still exist then.
void remove(QWidget *body, AppDialog *dialog, FloorController &floor, const Customer &customer)
{
    // QPointer turns null when its object is destroyed, which lets the callback notice that the
    // editor has gone while the question was open.
    QPointer<QWidget> guard(body);
    QPointer<AppDialog> open(dialog);
    showConfirmDialog(
        body, QStringLiteral("حذف «") + customer.name + QStringLiteral("»؟"),
        QStringLiteral("فقط وقتی حسابش صفر باشد حذف میشود. سوابق نشستهای قبلی میماند."), QStringLiteral("حذف"),
        [guard, open, &floor, id = customer.id](bool confirmed) {
            if (!confirmed)
                return;
            BraxStore &store = floor.store();
            const std::optional<QString> error = floor.run([&] { store.archiveCustomer(id); });
            if (!error) {
                // The archiving stands even if the editor has closed meanwhile; the check just
                // avoids popping a dialog that is gone or already closing.
                if (open && !open->isClosing())
                    open->pop();
                return;
            }
            // The toast needs the body as its anchor, so with the editor gone or closing the error
            // is not shown.
            if (guard && open && !open->isClosing())
                Toast::show(guard, *error, ToastKind::error);
        },
        true);
}

} // namespace

void showCustomerEditor(QWidget *context, FloorController &floor, const std::optional<Customer> &customer,
                        std::function<void()> onClosed)
{
    // The controllers belong to this object and not to the dialog's body, because they are made
    // before the body is built. As a child of context, it is also destroyed if context goes first.
    auto *owner = new QObject(context);
    // A missing value becomes an empty field, so a new customer and an optional detail that was
    // left out start alike.
    const auto text = [&](const std::optional<QString> &value) {
        return new TextController(value.value_or(QString()), owner);
    };
    const EditorTexts texts{
        owner,
        text(customer ? std::optional<QString>(customer->name) : std::nullopt),
        text(customer ? customer->phone : std::nullopt),
        text(customer ? customer->nationalId : std::nullopt),
        text(customer ? customer->note : std::nullopt),
    };

    AppDialogOptions options;
    options.width = 460;
    options.icon = QStringLiteral("person");
    const QString title = customer ? QStringLiteral("ویرایش «") + customer->name + QStringLiteral("»")
                                   : QStringLiteral("مشتری تازه");
    // The builder and the button actions keep this pointer, so the floor controller must outlive
    // the dialog.
    FloorController *floorPtr = &floor;
    showAppDialog(
        context, title,
        [floorPtr, customer, texts](AppDialog *dialog) -> QWidget * {
            auto *body = new QWidget;
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // Shared by the save button and submitting from a field. It captures by value because
            // it runs long after the builder has returned.
            const auto submit = [body, dialog, floorPtr, customer, texts] {
                save(body, dialog, *floorPtr, customer, texts);
            };
            // May capture by reference, since it is called only while the builder runs; the submit
            // action is handed to each field for later use.
            const auto addField = [&](const QString &caption, TextController *controller, Qt::LayoutDirection dir,
                                      Qt::InputMethodHints keyboard, const char *name) {
                column->addWidget(fieldLabel(caption));
                EditorField *field = plainField(controller, QString(), dir, keyboard);
                field->setObjectName(QString::fromLatin1(name));
                field->setOnSubmit(submit);
                column->addWidget(field);
                column->addSpacing(10);
            };
            addField(QStringLiteral("نام"), texts.name, Qt::RightToLeft, Qt::ImhNone, "nameField");
            addField(QStringLiteral("شمارهٔ موبایل (اختیاری)"), texts.phone, Qt::LeftToRight, Qt::ImhDialableCharactersOnly,
                     "phoneField");
            addField(QStringLiteral("کد ملی (اختیاری)"), texts.nationalId, Qt::LeftToRight, Qt::ImhDigitsOnly,
                     "nationalIdField");
            auto *hint = new TextView(
                QStringLiteral("با شمارهٔ موبایل، برای مشتری یک حساب تاورین ساخته میشود؛ کد ملی هم به همان حساب ثبت میشود."),
                TextRole::bodySmall().withHeight(1.7), &LauncherPalette::textMuted);
            hint->setWrap(true);
            column->addWidget(hint);
            column->addSpacing(10);
            addField(QStringLiteral("یادداشت (اختیاری)"), texts.note, Qt::RightToLeft, Qt::ImhNone, "noteField");

            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(10);
            // A new customer has no stored record to delete, so the button is left out and saving
            // fills the row.
            if (customer) {
                // The action carries its own copy of the customer for the name in the question and
                // the id to archive.
                auto *del = new GhostButton(
                    QStringLiteral("حذف"), [body, dialog, floorPtr, c = *customer] { remove(body, dialog, *floorPtr, c); },
                    48);
                del->setIcon(QStringLiteral("delete_outline"));
                del->setObjectName(QStringLiteral("deleteCustomer"));
                buttons->addWidget(del);
            }
            auto *ok = new PrimaryButton(QStringLiteral("ذخیره"), submit, 48);
            ok->setIcon(QStringLiteral("check"));
            ok->setObjectName(QStringLiteral("saveCustomer"));
            // The stretch of 1 gives the save button the width that the delete button leaves.
            buttons->addWidget(ok, 1);
            column->addSpacing(6);
            column->addLayout(buttons);
            return body;
        },
        [owner, onClosed = std::move(onClosed)](const QVariant &) {
            // Deferred to the event loop, so the controllers still exist while this callback and
            // onClosed run.
            owner->deleteLater();
            if (onClosed)
                onClosed();
        },
        options);
}
