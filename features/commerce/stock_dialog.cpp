/*
 * Opens a dialog that adds to or takes from a product's stock, with a reason. The inputs live in a
 * small form object outside the dialog's widgets; the chips set its direction, the fields edit its
 * texts, and one submit closure reads them all and hands a signed change to the store through the
 * floor controller. The dialog closes when the store accepts the change and stays open with a
 * message otherwise.
 */
#include "features/commerce/stock_dialog.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The dialog's inputs, owned by the opener until the dialog closes.
struct StockForm : QObject
{
    TextController *quantity = new TextController(QString(), this);
    // Matches the direction below: the dialog opens on incoming goods, with that chip selected.
    TextController *reason = new TextController(QStringLiteral("ورود کالا"), this);
    // Either 1 or -1, used as a factor on the typed quantity.
    int direction = 1;
};

} // namespace

void editStock(QWidget *context, FloorController &floor, const Product &product)
{
    auto *form = new StockForm;
    // The parent is a fallback owner: if the context is destroyed first, the form goes with it.
    // Normally the closing callback at the end deletes it.
    form->setParent(context);
    AppDialogOptions options;
    options.width = 460;
    options.icon = QStringLiteral("inventory_2");
    // Taken from the product as passed in; it does not follow later stock changes.
    options.subtitle = QStringLiteral("موجودی فعلی: ") + faDigits(product.stock) + QStringLiteral(" عدد");
    // The closures outlive this call, so they hold a pointer to the controller, which must live as
    // long as the dialog. The product is captured by value for the same reason.
    FloorController *floorPtr = &floor;
    showAppDialog(
        context, QStringLiteral("انبار «") + product.name + QStringLiteral("»"),
        [form, floorPtr, product](AppDialog *dialog) -> QWidget * {
            auto *body = new QWidget;
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);

            auto *chips = new QHBoxLayout;
            chips->setSpacing(8);
            // Both chips are made without a tap handler because choose needs the two of them; the
            // handlers are set once it exists.
            OptionChip *in = choiceChip(QStringLiteral("ورود کالا (+)"), true, {});
            in->setObjectName(QStringLiteral("stockIn"));
            OptionChip *out = choiceChip(QStringLiteral("کسر / ضایعات (−)"), false, {});
            out->setObjectName(QStringLiteral("stockOut"));
            const auto choose = [form, in, out](int direction) {
                form->direction = direction;
                // Switching direction replaces the reason, including one the user has typed, so
                // the direction has to be chosen first.
                form->reason->setText(direction > 0 ? QStringLiteral("ورود کالا") : QStringLiteral("ضایعات"));
                in->setSelected(direction > 0);
                out->setSelected(direction < 0);
            };
            in->setOnTap([choose] { choose(1); });
            out->setOnTap([choose] { choose(-1); });
            chips->addWidget(in);
            chips->addWidget(out);
            chips->addStretch(1);
            column->addLayout(chips);
            column->addSpacing(14);

            // Shared by Enter in the quantity, submitting the reason field and the button, so all
            // three follow the same checks.
            const auto submit = [form, floorPtr, product, dialog, body] {
                const qint64 quantity = readIntField(*form->quantity);
                // The sign comes from the chips alone, so a quantity of zero or less is turned
                // away before the store is touched.
                if (quantity <= 0) {
                    Toast::show(body, QStringLiteral("تعداد را وارد کن"), ToastKind::error);
                    return;
                }
                const QString trimmed = form->reason->text().trimmed();
                const QString reason = trimmed.isEmpty() ? QStringLiteral("اصلاح") : trimmed;
                // A quantity of 5 with the outgoing chip selected gives 5 * -1 = -5.
                const qint64 delta = quantity * form->direction; // quantity is at least 1: never wraps
                BraxStore &store = floorPtr->store();
                const std::optional<QString> error =
                    floorPtr->run([&] { store.adjustStock(product.id, delta, reason); });
                if (error) {
                    Toast::show(body, *error, ToastKind::error);
                    return;
                }
                // Reached on success only. Popping earlier would lose the inputs after an error.
                dialog->pop();
            };
            auto *quantity = new NumberField(QStringLiteral("تعداد"), form->quantity, QStringLiteral("عدد"));
            quantity->setObjectName(QStringLiteral("stockQuantity"));
            // With body as the context object, Qt drops the connection when the dialog's contents
            // are destroyed, so submit cannot run on a deleted body.
            QObject::connect(quantity->input(), &QLineEdit::returnPressed, body, submit);
            column->addWidget(quantity);
            column->addSpacing(12);
            column->addWidget(fieldLabel(QStringLiteral("علت")));
            EditorField *reason = plainField(form->reason);
            reason->setObjectName(QStringLiteral("stockReason"));
            reason->setOnSubmit(submit);
            column->addWidget(reason);
            column->addSpacing(16);
            auto *ok = new PrimaryButton(QStringLiteral("ثبت"), submit, 48);
            ok->setIcon(QStringLiteral("check"));
            ok->setObjectName(QStringLiteral("submitStock"));
            column->addWidget(ok);
            return body;
        },
        [form](const QVariant &) { form->deleteLater(); }, options);
}
