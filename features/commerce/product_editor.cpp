/*
 * Builds the dialog that creates or changes a product and saves it through the floor controller.
 * editProduct fills a form object from the product and hands it to the dialog's builder, whose
 * fields and switch work on that form. The Save button and the return key run one save closure,
 * which reads the form and closes the dialog only when there is no error. Removal goes through a
 * second, confirming dialog. The form lives outside the dialog's widgets and is released by the
 * close callback.
 */
#include "features/commerce/product_editor.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/number_field.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/kit_switch.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

QString plainNumber(qint64 value)
{
    return QString::number(value);
}

// The editor's texts and switch, owned by the opener until the editor closes.
struct ProductForm : QObject
{
    // Each controller is a child of the form, so deleting the form deletes them too. The fields
    // are bound to them, which is why the form has to last as long as the dialog's body.
    TextController *name = new TextController(QString(), this);
    TextController *category = new TextController(QString(), this);
    TextController *price = new TextController(QString(), this);
    TextController *initialStock = new TextController(QString(), this);
    TextController *minStock = new TextController(QString(), this);
    bool trackStock = false;
};

// Asks first, then archives. The answer's closure copies the id, as the product reference belongs
// to the caller and may be gone by then.
void deleteProduct(QWidget *context, AppDialog *editor, FloorController &floor, const Product &product)
{
    QPointer<QWidget> page(context);
    // The page or the editor may no longer exist when the answer comes; its pointer then reads
    // null. The controller is held as a plain pointer and must outlive the dialogs.
    QPointer<AppDialog> open(editor);
    FloorController *floorPtr = &floor;
    showConfirmDialog(
        editor, QStringLiteral("حذف «") + product.name + QStringLiteral("»؟"),
        QStringLiteral("از منوی بوفه برداشته میشود؛ فروشهای قبلی در حسابها میماند."), QStringLiteral("حذف"),
        [page, open, floorPtr, id = product.id](bool confirmed) {
            if (!confirmed)
                return;
            BraxStore &store = floorPtr->store();
            const std::optional<QString> error = floorPtr->run([&] { store.archiveProduct(id); });
            if (error && page)
                Toast::show(page, *error, ToastKind::error);
            // The editor may have begun to close while the question was up, and it should be
            // popped only once.
            if (open && !open->isClosing())
                open->pop();
        },
        true);
}

} // namespace

void editProduct(QWidget *context, FloorController &floor, const std::optional<Product> &product)
{
    // The context owns the form as a fallback; the callback at the end deletes it on close.
    // deleteLater there keeps the controllers alive until the event loop turns, past any closing
    // code that still uses them.
    auto *form = new ProductForm;
    form->setParent(context);
    if (product) {
        form->name->setText(product->name);
        form->category->setText(product->category.value_or(QString()));
        form->price->setText(plainNumber(product->price));
        // A mark of 0 leaves the field empty. The first stock isn't filled in either, as its field
        // stays hidden for an existing product.
        if (product->minStock != 0)
            form->minStock->setText(plainNumber(product->minStock));
        form->trackStock = product->trackStock;
    }
    AppDialogOptions options;
    options.icon = QStringLiteral("local_cafe");
    const QString title =
        product ? QStringLiteral("ویرایش «") + product->name + QStringLiteral("»") : QStringLiteral("محصول تازه");
    FloorController *floorPtr = &floor;
    QPointer<QWidget> page(context);
    showAppDialog(
        context, title,
        [form, product, floorPtr, page](AppDialog *dialog) -> QWidget * {
            auto *body = new QWidget;
            auto *column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // Shared by the text fields, the number fields and the Save button. It holds copies
            // and pointers, no references to editProduct's arguments, and reads the form when it
            // runs, so it sees the latest text and switch.
            const auto save = [form, product, floorPtr, dialog, body] {
                const QString name = form->name->text();
                const QString category = form->category->text();
                const qint64 price = readIntField(*form->price);
                const qint64 initial = readIntField(*form->initialStock);
                const qint64 minStock = readIntField(*form->minStock);
                const bool track = form->trackStock;
                const std::optional<qint64> id = product ? std::optional<qint64>(product->id) : std::nullopt;
                BraxStore &store = floorPtr->store();
                const std::optional<QString> error = floorPtr->run(
                    [&] { store.saveProduct(name, category, price, track, initial, minStock, id); });
                if (error) {
                    Toast::show(body, *error, ToastKind::error);
                    return;
                }
                dialog->pop();
            };

            column->addWidget(fieldLabel(QStringLiteral("نام محصول")));
            EditorField *name = plainField(form->name, QStringLiteral("مثلاً چای"));
            name->setObjectName(QStringLiteral("productName"));
            name->setOnSubmit(save);
            column->addWidget(name);
            column->addSpacing(10);
            column->addWidget(fieldLabel(QStringLiteral("دسته (اختیاری)")));
            EditorField *category = plainField(form->category, QStringLiteral("مثلاً نوشیدنی"));
            category->setObjectName(QStringLiteral("productCategory"));
            category->setOnSubmit(save);
            column->addWidget(category);
            column->addSpacing(12);
            auto *price = new NumberField(QStringLiteral("قیمت فروش"), form->price, QStringLiteral("تومان"));
            price->setObjectName(QStringLiteral("productPrice"));
            column->addWidget(price);
            column->addSpacing(12);

            auto *trackLine = new QHBoxLayout;
            trackLine->addWidget(new TextView(QStringLiteral("انبارداری (با هر فروش از موجودی کم شود)"),
                                              TextRole::label(), &LauncherPalette::text),
                                 1);
            auto *initial = new NumberField(QStringLiteral("موجودی فعلی"), form->initialStock, QStringLiteral("عدد"));
            initial->setObjectName(QStringLiteral("initialStock"));
            auto *minimum = new NumberField(QStringLiteral("هشدار کمموجودی از"), form->minStock, QStringLiteral("عدد"),
                                            QStringLiteral("اختیاری"));
            minimum->setObjectName(QStringLiteral("minStock"));
            // A new product with tracking on shows both fields, an existing one only the low-stock
            // mark, and with tracking off neither shows. Hiding doesn't clear a field, so text
            // typed before switching off is back after switching on.
            const auto showStockFields = [form, product, initial, minimum] {
                initial->setVisible(form->trackStock && !product);
                minimum->setVisible(form->trackStock);
            };
            // The switch shows what the form holds; a tap asks for the other value.
            auto holder = std::make_shared<QPointer<KitSwitch>>();
            // The closure needs the switch it is passed to, which doesn't exist yet; the shared
            // holder is filled right after. It keeps a QPointer, so the closure doesn't own the
            // switch.
            auto *track = new KitSwitch(form->trackStock, [form, holder, showStockFields](bool on) {
                form->trackStock = on;
                if (*holder)
                    (*holder)->setChecked(on);
                showStockFields();
            });
            *holder = track;
            track->setObjectName(QStringLiteral("trackStock"));
            trackLine->addWidget(track);
            column->addLayout(trackLine);
            column->addSpacing(12);
            column->addWidget(initial);
            column->addWidget(minimum);
            // Must follow addWidget: until the layout gives them a parent, making these fields
            // visible would open them as separate windows.
            showStockFields();
            // With body as the context, these connections end together with the dialog's content.
            for (NumberField *number : {price, initial, minimum})
                QObject::connect(number->input(), &QLineEdit::returnPressed, body, save);

            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(10);
            if (product) {
                auto *remove = new GhostButton(QStringLiteral("حذف"), [page, dialog, floorPtr, p = *product] {
                    deleteProduct(page, dialog, *floorPtr, p);
                }, 48);
                remove->setIcon(QStringLiteral("delete_outline"));
                remove->setObjectName(QStringLiteral("deleteProduct"));
                buttons->addWidget(remove);
            }
            auto *ok = new PrimaryButton(QStringLiteral("ذخیره"), save, 48);
            ok->setIcon(QStringLiteral("check"));
            ok->setObjectName(QStringLiteral("saveProduct"));
            buttons->addWidget(ok, 1);
            column->addSpacing(14);
            column->addLayout(buttons);
            return body;
        },
        [form](const QVariant &) { form->deleteLater(); }, options);
}
