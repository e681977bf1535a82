/*
 * Lets the user find a customer by text or add one on the spot, and reports the choice through a
 * callback. An edit of the search text runs refresh, which shows either the matching rows or a
 * message. The button below is replaced once by a short form; addCustomer saves that form, reads
 * the record back and reports it through the same callback as a tapped row. showCustomerPicker
 * wraps this body in a dialog and delivers the choice, or nullopt, when the dialog closes.
 */
#include "features/customers/customer_picker.h"

#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/customers/customer_rows.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/divider.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QVBoxLayout>

#include <memory>

CustomerPickerBody::CustomerPickerBody(FloorController &floor, std::function<void(const Customer &)> onChosen,
                                       QWidget *parent)
    : QWidget(parent), m_floor(floor), m_onChosen(std::move(onChosen))
{
    // The controllers are children of the body. Those for the new customer exist from the start,
    // although the fields bound to them are made later in startAdding.
    m_search = new TextController(QString(), this);
    m_name = new TextController(QString(), this);
    m_phone = new TextController(QString(), this);
    m_nationalId = new TextController(QString(), this);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    auto *search = editorField(m_search, QStringLiteral("جستوجو با نام یا شماره…"), this);
    search->setObjectName(QStringLiteral("customerSearch"));
    search->setIcon(QStringLiteral("search"));
    search->setOnChanged([this](const QString &) { refresh(); });
    m_column->addWidget(search);

    m_rows = new CustomerRows([this](const Customer &c) {
        if (m_onChosen)
            m_onChosen(c);
    }, this);
    m_column->addWidget(m_rows);
    m_empty = new TextView(QString(), TextRole::bodyLarge().withHeight(1.6), &LauncherPalette::textMuted, this);
    m_empty->setObjectName(QStringLiteral("customersEmpty"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_empty->setMinimumHeight(56);
    m_column->addWidget(m_empty);

    m_column->addWidget(new Divider(Qt::Horizontal, this));

    m_lower = new GhostButton(QStringLiteral("مشتری تازه"), [this] { startAdding(); }, 44, this);
    // m_lower later holds the form as well, so its type is wider than the button's and needs the
    // cast here.
    static_cast<GhostButton *>(m_lower)->setIcon(QStringLiteral("person_add"));
    m_lower->setObjectName(QStringLiteral("newCustomer"));
    m_column->addWidget(m_lower);
    // Fills the list for the empty search text. It touches m_rows and m_empty, so it must run
    // after both are built.
    refresh();
}

QString CustomerPickerBody::emptyText() const
{
    // isHidden reports an explicit hide, so the answer is right even before the body itself is on
    // screen, when isVisible would be false.
    return m_empty->isHidden() ? QString() : m_empty->text();
}

// Runs the store's search and switches between list and message. An exception is logged and leaves
// found empty, so it does not escape into the text field's change handler.
void CustomerPickerBody::refresh()
{
    std::vector<Customer> found;
    try {
        found = m_floor.store().customers(m_search->text());
    } catch (const std::exception &e) {
        qWarning("customer search failed: %s", e.what());
    }
    // Taken before the move below, after which the content of found can no longer be relied on.
    const bool none = found.empty();
    m_rows->setCustomers(std::move(found));
    m_rows->setVisible(!none);
    // A search of blanks counts as no search here, which selects the text about no customers being
    // registered yet.
    m_empty->setText(m_search->text().trimmed().isEmpty() ? QStringLiteral("هنوز مشتری ثبت نشده")
                                                          : QStringLiteral("مشتریای پیدا نشد"));
    m_empty->setVisible(none);
}

// Swaps the button for the form in the same place of the layout.
void CustomerPickerBody::startAdding()
{
    // The swap happens once: a second click arriving before the old button is deleted must not
    // build another form.
    if (m_adding)
        return;
    m_adding = true;
    auto *form = new QWidget(this);
    form->setObjectName(QStringLiteral("quickAdd"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *name = editorField(m_name, QStringLiteral("نام مشتری"), form);
    name->setObjectName(QStringLiteral("newName"));
    name->setIcon(QStringLiteral("person"));
    auto *phone = editorField(m_phone, QStringLiteral("شمارهٔ موبایل (اختیاری)"), form);
    phone->setObjectName(QStringLiteral("newPhone"));
    phone->setIcon(QStringLiteral("phone_iphone"));
    phone->setTextDirection(Qt::LeftToRight);
    phone->setInputHints(Qt::ImhDialableCharactersOnly);
    auto *nationalId = editorField(m_nationalId, QStringLiteral("کد ملی (اختیاری)"), form);
    nationalId->setObjectName(QStringLiteral("newNationalId"));
    nationalId->setIcon(QStringLiteral("badge"));
    nationalId->setTextDirection(Qt::LeftToRight);
    nationalId->setInputHints(Qt::ImhDigitsOnly);
    auto *save = new PrimaryButton(QStringLiteral("ثبت و انتخاب"), [this] { addCustomer(); }, 48, form);
    save->setIcon(QStringLiteral("check"));
    save->setObjectName(QStringLiteral("addCustomer"));
    column->addWidget(name);
    column->addWidget(phone);
    column->addWidget(nationalId);
    column->addWidget(save);
    // The layout hands the button's old item back to us.
    delete m_column->replaceWidget(m_lower, form);
    // This runs inside the button's own click action, so the button is hidden at once but deleted
    // later from the event loop.
    m_lower->hide();
    m_lower->deleteLater();
    m_lower = form;
    // Shown before the name field takes the focus, so typing can start without another click.
    form->show();
    name->input()->setFocus(Qt::OtherFocusReason);
}

// Saves the form as a new customer and hands it on as the choice. A refusal shows its text and
// leaves the fields as typed.
void CustomerPickerBody::addCustomer()
{
    // Filled inside the action given to run, and used only after the check for a refusal.
    qint64 id = 0;
    const QString name = m_name->text();
    const QString nationalId = m_nationalId->text();
    const QString phone = toLatinDigits(m_phone->text());
    const std::optional<QString> refused =
        m_floor.run([&] { id = m_floor.store().saveCustomer(name, nationalId, phone); });
    if (refused) {
        Toast::show(this, *refused, ToastKind::error);
        return;
    }
    // The record is read back by its new id, so the receiver gets the customer as stored and not
    // the raw field texts.
    std::optional<Customer> added;
    try {
        added = m_floor.store().customer(id);
    } catch (const std::exception &e) {
        qWarning("reading the new customer failed: %s", e.what());
    }
    // Covers both an id that finds no record and a read that threw; in either case nothing is
    // reported as chosen.
    if (!added) {
        Toast::show(this, QStringLiteral("عملیات انجام نشد؛ دوباره تلاش کن"), ToastKind::error);
        return;
    }
    if (m_onChosen)
        m_onChosen(*added);
}

AppDialog *showCustomerPicker(QWidget *context, FloorController &floor,
                              std::function<void(std::optional<Customer>)> onResult)
{
    // Shared by the body's callback, which writes it, and the closing callback, which reads it;
    // both run after this function has returned.
    auto chosen = std::make_shared<std::optional<Customer>>();
    AppDialogOptions options;
    options.icon = QStringLiteral("person_search");
    options.width = 520;
    return showAppDialog(
        context, QStringLiteral("انتخاب مشتری"),
        [&floor, chosen](AppDialog *dialog) -> QWidget * {
            return new CustomerPickerBody(floor, [dialog, chosen](const Customer &c) {
                *chosen = c;
                // The choice is stored before this call because the closing callback reads it. The
                // value passed marks the close as a choice.
                dialog->pop(true);
            });
        },
        [chosen, onResult = std::move(onResult)](const QVariant &value) {
            if (!onResult)
                return;
            // A close without a value, such as a dismissal, gives nullopt, so the receiver is told
            // in both cases.
            callSafely("showCustomerPicker", onResult, value.isValid() ? *chosen : std::nullopt);
        },
        options);
}
