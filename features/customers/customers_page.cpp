/*
 * Shows the customers with their totals, a search and a debtors filter, and opens the wallet
 * dialog and the editor. The search field, the filter chip and the controller's changed signal all
 * lead to rebuild(), the one place that reads the store and fills the cards and the list. While
 * the page is hidden rebuild() only leaves m_dirty set, and showEvent() does the work later; the
 * first build, from the constructor, is the exception.
 */
#include "features/customers/customers_page.h"

#include "core/floor_controller.h"
#include "core/store.h"
#include "features/common/commerce_widgets.h"
#include "features/common/dialogs.h"
#include "features/common/editor_field.h"
#include "features/common/empty_state.h"
#include "features/common/kpi_card.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "features/customers/customer_editor.h"
#include "features/customers/customer_list_view.h"
#include "features/customers/customer_wallet_body.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/toast.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The titles also act as keys in showEmpty(), which compares them to decide whether the shown
// state can stay, so the two must differ.
const QString kNoCustomersTitle = QStringLiteral("هنوز مشتری ثبت نشده");
const QString kNoCustomersSubtitle =
    QStringLiteral("مشتریهای ثابت را ثبت کن تا بتوانی اعتبار بدهی، نسیه بنویسی و سابقهشان را ببینی.");
const QString kNoMatchTitle = QStringLiteral("مشتریای پیدا نشد");

} // namespace

CustomersPage::CustomersPage(FloorController &floor, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_search(new TextController(QString(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    m_count = new KpiCard(QStringLiteral("groups"), QStringLiteral("مشتری ثبتشده"), faDigits(0));
    m_debt = new KpiCard(QStringLiteral("warning_amber"), QStringLiteral("جمع بدهی مشتریها"), formatToman(0), QString(),
                         ColorRef(&LauncherPalette::danger));
    m_credit = new KpiCard(QStringLiteral("account_balance_wallet"), QStringLiteral("جمع اعتبار مشتریها"),
                           formatToman(0), QString(), ColorRef(&LauncherPalette::success));
    for (KpiCard *card : {m_count, m_debt, m_credit})
        cards->addWidget(card, 1);
    column->addLayout(cards);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    EditorField *search = plainField(m_search, QStringLiteral("جستوجو با نام یا شماره…"), Qt::RightToLeft,
                                     Qt::ImhNone, [this](const QString &) { rebuild(); });
    search->setIcon(QStringLiteral("search"));
    search->setObjectName(QStringLiteral("customerSearch"));
    controls->addWidget(search, 1);
    // The chip does not keep the state: the lambda passes the opposite of m_debtorsOnly, and
    // setDebtorsOnly() sets the chip from that.
    m_debtorsChip = choiceChip(QStringLiteral("فقط بدهکارها"), false, [this] { setDebtorsOnly(!m_debtorsOnly); });
    m_debtorsChip->setIcon(QStringLiteral("warning_amber"), &LauncherPalette::danger);
    controls->addWidget(m_debtorsChip);
    auto *add = new PrimaryButton(QStringLiteral("مشتری تازه"), [this] { edit(std::nullopt); }, 48);
    add->setIcon(QStringLiteral("add"));
    add->setObjectName(QStringLiteral("newCustomer"));
    controls->addWidget(add);
    column->addLayout(controls);

    m_panel = new GlassPanel;
    m_panel->setPadding(QMargins(10, 10, 10, 10));
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_list = new CustomerListView;
    m_list->setOnTap([this](const Customer &c) { openWallet(c); });
    m_stack->addWidget(m_list);
    m_panel->setChild(stackHost);
    column->addWidget(m_panel, 1);

    // Having this as context ends the connection with the page, so the lambda cannot run on a
    // destroyed one.
    connect(&m_floor, &FloorController::changed, this, [this] {
        m_dirty = true;
        rebuild();
    });
    rebuild();
}

CustomersPage::~CustomersPage() = default;

void CustomersPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends the show event, so rebuild() gets past its
    // check.
    if (m_dirty)
        rebuild();
}

void CustomersPage::setDebtorsOnly(bool on)
{
    m_debtorsOnly = on;
    m_debtorsChip->setSelected(on);
    m_dirty = true;
    rebuild();
}

void CustomersPage::rebuild()
{
    m_dirty = true;
    // The first build passes while hidden, so the page has content before it is shown. Later calls
    // leave here with m_dirty still true.
    if (!isVisible() && m_builds > 0)
        return;
    m_dirty = false;
    // Counted before the reads, so a build that throws counts too.
    ++m_builds;
    try {
        BraxStore &store = m_floor.store();
        std::vector<Customer> list = store.customers(m_search->text());
        // Balances of -200, 0 and 500 leave only the -200 customer.
        if (m_debtorsOnly)
            std::erase_if(list, [](const Customer &c) { return c.balance >= 0; });
        // The totals and the count take neither the search text nor the filter. Both store reads
        // come before the first setValue(), so a throw in either leaves the old figures in place.
        const BalanceTotals totals = store.balanceTotals();
        m_count->setValue(faDigits(qint64(m_floor.customers().size())));
        m_debt->setValue(formatToman(totals.debt));
        m_credit->setValue(formatToman(totals.credit));
        if (list.empty()) {
            // When customers exist but none fits the search or the filter, the second title is
            // used.
            if (m_floor.customers().empty())
                showEmpty(kNoCustomersTitle, kNoCustomersSubtitle);
            else
                showEmpty(kNoMatchTitle, QString());
            // Clears the list behind the empty state, so list() holds no customers from the
            // previous search.
            m_list->setCustomers({});
        } else {
            m_list->setCustomers(std::move(list));
            m_stack->setCurrentWidget(m_list);
        }
    } catch (const std::exception &) {
        // A read that fails leaves the page as it was; the next change retries.
        m_dirty = true;
    }
}

void CustomersPage::showEmpty(const QString &title, const QString &subtitle)
{
    // The subtitle is not compared, which works because each title comes with one fixed subtitle.
    if (!m_empty || m_emptyTitle != title) {
        if (m_empty) {
            m_stack->removeWidget(m_empty);
            m_empty->deleteLater();
        }
        m_empty = new EmptyState(QStringLiteral("groups"), title, subtitle);
        m_empty->setObjectName(QStringLiteral("customersEmpty"));
        m_emptyTitle = title;
        m_stack->addWidget(m_empty);
    }
    m_stack->setCurrentWidget(m_empty);
}

void CustomersPage::openWallet(const Customer &customer)
{
    // The amount belongs to the page while the dialog is open.
    auto *amount = new TextController(QString(), this);
    AppDialogOptions options;
    options.width = 540;
    options.icon = QStringLiteral("account_balance_wallet");
    if (customer.phone && !customer.phone->isEmpty())
        options.subtitle = faDigits(*customer.phone);
    // The edit callback runs once the dialog has closed, when the page may be gone; self is null
    // then.
    QPointer<CustomersPage> self(this);
    showAppDialog(
        this, customer.name,
        [this, customer, amount, self](AppDialog *dialog) -> QWidget * {
            return new CustomerWalletBody(m_floor, customer, amount, dialog, [self](const Customer &c) {
                if (self)
                    self->edit(c);
            });
        },
        [amount](const QVariant &) { amount->deleteLater(); }, options);
}

void CustomersPage::edit(const std::optional<Customer> &customer, std::function<void()> onClosed)
{
    // No rebuild is asked for here: the list follows the controller's changed signal.
    showCustomerEditor(this, m_floor, customer, std::move(onClosed));
}
