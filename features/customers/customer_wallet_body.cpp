/*
 * Draws a customer's balance, a top-up form and the list of wallet moves, and books the top-ups.
 * build() reads the store, then replaces everything under m_content; submit() writes through
 * FloorController::run and calls build() again on success. What must survive that swap is held
 * outside m_content: the typed amount in m_amount, the chosen method in m_method and the success
 * toast in m_done. The edit button closes the dialog before it hands over the customer.
 */
#include "features/customers/customer_wallet_body.h"

#include "core/floor_controller.h"
#include "core/money.h"
#include "core/store.h"
#include "features/common/app_dialog.h"
#include "features/common/commerce_widgets.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/text_button.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/tinted_box.h"
#include "ui/kit/divider.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"
#include "ui/kit/toast_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

TextView::Role balanceRole(qint64 balance)
{
    if (balance < 0)
        return &LauncherPalette::danger;
    if (balance == 0)
        return &LauncherPalette::textMuted;
    return &LauncherPalette::success;
}

} // namespace

// build() swaps the one child of the outer layout, so m_column has to exist before the call and
// carries no margins of its own.
CustomerWalletBody::CustomerWalletBody(FloorController &floor, const Customer &rowCustomer, TextController *amount,
                                       AppDialog *dialog, std::function<void(const Customer &)> onEdit,
                                       QWidget *parent)
    : QWidget(parent), m_floor(floor), m_rowCustomer(rowCustomer), m_customer(rowCustomer), m_amount(amount),
      m_dialog(dialog), m_onEdit(std::move(onEdit)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    build();
}

QString CustomerWalletBody::kindLabel(const WalletMove &move)
{
    // Only a top-up shows its note, and an empty note adds no brackets. A kind matched by none of
    // the tests falls through to the last label.
    if (move.kind == u"topup") {
        QString text = QStringLiteral("شارژ / تسویه");
        if (move.note && !move.note->isEmpty())
            text += QStringLiteral(" (") + *move.note + u')';
        return text;
    }
    if (move.kind == u"credit_use")
        return QStringLiteral("پرداخت با اعتبار");
    if (move.kind == u"wallet_hold")
        return QStringLiteral("نگهداشت از کیف پول تاورین (موقت)");
    if (move.kind == u"wallet_release")
        return QStringLiteral("بازگشت مانده به کیف پول تاورین");
    if (move.kind == u"debt_add")
        return QStringLiteral("نسیه");
    return QStringLiteral("اصلاح");
}

void CustomerWalletBody::setMethod(PayMethod method)
{
    // Kept here rather than read from the chips, because each build() makes new chips and selects
    // them from m_method.
    m_method = method;
    if (m_cash)
        m_cash->setSelected(method == PayMethod::cash);
    if (m_card)
        m_card->setSelected(method == PayMethod::card);
}

void CustomerWalletBody::build()
{
    std::vector<WalletMove> moves;
    try {
        BraxStore &store = m_floor.store();
        // A customer the store does not find falls back to the copy from the row.
        m_customer = store.customer(m_rowCustomer.id).value_or(m_rowCustomer);
        moves = store.walletMoves(m_customer.id);
    } catch (const std::exception &) {
        // If either read throws, the row's copy is shown, and with no moves read the list below
        // shows its empty text.
        m_customer = m_rowCustomer;
    }

    // Built again whole: the body is small and rebuilt only after a top-up.
    if (m_content) {
        // submit() can be running from the button or field inside this very widget, so it is
        // deleted later, not at once. It leaves the layout and is hidden now so that the old and
        // the new content are not on screen together.
        m_column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_column->addWidget(m_content);

    const qint64 balance = m_customer.balance;
    auto *box = new TintedBox(balanceRole(balance));
    box->setObjectName(QStringLiteral("balanceBox"));
    box->row()->addWidget(new TextView(QStringLiteral("مانده حساب"), TextRole::label(),
                                       &LauncherPalette::text));
    box->row()->addStretch(1);
    auto *balanceText = new TextView(balanceLabel(balance), appTextStyle(20).withWeight(800).withHeight(1.4),
                                     balanceRole(balance));
    balanceText->setObjectName(QStringLiteral("balanceLabel"));
    box->row()->addWidget(balanceText);
    column->addWidget(box);

    auto *heading = new TextView(balance < 0 ? QStringLiteral("دریافت بدهی / شارژ اعتبار") : QStringLiteral("شارژ اعتبار"),
                                 appTextStyle(14.5).withWeight(700), &LauncherPalette::text);
    heading->setObjectName(QStringLiteral("walletHeading"));
    column->addWidget(heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *field = new NumberField(QStringLiteral("مبلغ"), m_amount, QStringLiteral("تومان"));
    field->setObjectName(QStringLiteral("amountField"));
    connect(field->input(), &QLineEdit::returnPressed, this, [this] { submit(); });
    row->addWidget(field, 1);
    // Both chips report to setMethod(), which sets one and clears the other, so exactly one is
    // selected.
    m_cash = choiceChip(label(PayMethod::cash), m_method == PayMethod::cash, [this] { setMethod(PayMethod::cash); });
    m_cash->setObjectName(QStringLiteral("cashChip"));
    m_card = choiceChip(label(PayMethod::card), m_method == PayMethod::card, [this] { setMethod(PayMethod::card); });
    m_card->setObjectName(QStringLiteral("cardChip"));
    row->addWidget(m_cash, 0, Qt::AlignBottom);
    row->addWidget(m_card, 0, Qt::AlignBottom);
    column->addLayout(row);

    // The shortcut only fills the field with plain digits; nothing is booked until submit(). The
    // debt is captured by value and stays in step with the label, because a top-up rebuilds the
    // button.
    if (balance < 0) {
        const qint64 debt = debtOf(balance);
        auto *whole = new TextButton(QStringLiteral("کل بدهی (") + formatToman(debt) + u')',
                                     &LauncherPalette::accent, 700,
                                     [this, debt] { m_amount->setText(QString::number(debt)); });
        whole->setObjectName(QStringLiteral("wholeDebt"));
        column->addWidget(whole, 0, Qt::AlignLeading);
    }

    auto *submitButton = new PrimaryButton(QStringLiteral("ثبت در صندوق"), [this] { submit(); }, 48);
    submitButton->setObjectName(QStringLiteral("submitTopUp"));
    column->addWidget(submitButton);

    column->addWidget(new Divider);
    column->addWidget(new TextView(QStringLiteral("آخرین تراکنشها"), TextRole::strong(),
                                   &LauncherPalette::text));
    if (moves.empty()) {
        auto *none = new TextView(QStringLiteral("هنوز تراکنشی نیست"), TextRole::body(), &LauncherPalette::textMuted);
        none->setObjectName(QStringLiteral("noMoves"));
        column->addWidget(none);
    } else {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("moves"));
        auto *lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const WalletMove &move : moves) {
            auto *line = new QHBoxLayout;
            line->setSpacing(10);
            line->addWidget(new TextView(kindLabel(move), TextRole::body(), &LauncherPalette::text), 1);
            line->addWidget(new TextView(jalaliDayTime(move.createdAt), TextRole::bodySmall(), &LauncherPalette::textMuted));
            // formatToman writes a negative amount with a leading "-": drop it.
            const QString amount = move.delta >= 1 ? u'+' + formatToman(move.delta)
                                                   : QChar(0x2212) + formatToman(move.delta).mid(move.delta < 0 ? 1 : 0);
            // A zero delta goes with the debits: minus sign and danger colour. For -5000 the text
            // starts at mid(1) to lose formatToman's "-", for 0 at mid(0) since there is none to
            // lose.
            auto *figure = new TextView(amount, TextRole::bodyStrong(),
                                        move.delta >= 1 ? &LauncherPalette::success : &LauncherPalette::danger);
            figure->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            figure->setFixedWidth(110);
            figure->setObjectName(QStringLiteral("moveAmount"));
            line->addWidget(figure);
            lines->addLayout(line);
        }
        column->addWidget(list);
    }

    auto *editButton = new GhostButton(
        QStringLiteral("ویرایش اطلاعات"),
        [this] {
            // Copied to locals first, because pop() closes the dialog that holds this body, and
            // the body and this lambda may not outlive it.
            const Customer shown = m_customer;
            auto onEdit = m_onEdit;
            m_dialog->pop();
            if (onEdit)
                onEdit(shown);
        },
        46);
    editButton->setIcon(QStringLiteral("edit"));
    editButton->setObjectName(QStringLiteral("editCustomer"));
    column->addWidget(editButton);
}

void CustomerWalletBody::submit()
{
    // A second submit of the top-up just recorded (Enter twice) finds the
    // field it emptied: the success stays on screen.
    if (m_done && Toast::current() == m_done && !m_done->isLeaving() && m_amount->text().trimmed().isEmpty())
        return;
    // The amount is not checked here: it goes to topUp() as read, and a refusal comes back as the
    // text in error.
    const qint64 amount = readIntField(*m_amount);
    const qint64 id = m_customer.id;
    const PayMethod method = m_method;
    BraxStore &store = m_floor.store();
    const std::optional<QString> error = m_floor.run([&] { store.topUp(id, amount, method); });
    if (error) {
        Toast::show(this, *error, ToastKind::error);
        return;
    }
    // Emptied before the rebuild; the check at the top relies on this empty field to tell a
    // repeated Enter from a new top-up.
    m_amount->clear();
    // Becomes null if the body is destroyed during build(), after which no member may be touched.
    QPointer<CustomerWalletBody> self(this);
    build();
    if (!self)
        return;
    Toast::show(this, QStringLiteral("ثبت شد"), ToastKind::success);
    // Has to be read after show() to get the new toast. The QPointer clears itself when that toast
    // is deleted.
    m_done = Toast::current();
}
