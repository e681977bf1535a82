/*
 * Lays the cart out once and then fills it from the values given to showCart; it computes line
 * totals but keeps no cart of its own. Clicks and edits leave through the callbacks in Actions,
 * and their result is seen only when the owner calls showCart again. An empty cart shows the
 * header and a hint, a filled one the scrolling part and the checkout button. What was shown last
 * is remembered, so a repeated showCart touches mostly what has changed and keeps the row widgets
 * where it can.
 */
#include "features/commerce/buffet_cart_panel.h"

#include "core/cart_figures.h"
#include "features/common/balance_pill.h"
#include "features/common/number_field.h"
#include "features/common/text_format.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/icon_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/buttons/text_button.h"
#include "ui/kit/divider.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

// The discount controller belongs to the caller, who can read the typed text from it without
// asking the panel. The lambdas made here test their callback at the moment of the click, so those
// may be left unset.
BuffetCartPanel::BuffetCartPanel(TextController *discount, Actions actions, QWidget *parent)
    : GlassPanel(parent), m_actions(std::move(actions))
{
    setFixedWidth(panelWidth);
    setPadding(QMargins(16, 14, 16, 16));
    setStrong(true);
    QVBoxLayout *column = contentLayout();
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconView(QStringLiteral("shopping_basket"), 22, &LauncherPalette::accent));
    header->addWidget(new TextView(QStringLiteral("سبد فروش"), appTextStyle(15.5).withWeight(800), &LauncherPalette::text));
    header->addStretch(1);
    m_clear = new TextButton(QStringLiteral("خالی کن"), &LauncherPalette::danger, 700, [this] {
        if (m_actions.clear)
            m_actions.clear();
    });
    m_clear->setObjectName(QStringLiteral("clearCart"));
    header->addWidget(m_clear);
    column->addLayout(header);

    m_empty = new TextView(QStringLiteral("روی محصولی بزن تا اضافه شود"), TextRole::body(), &LauncherPalette::textMuted);
    m_empty->setObjectName(QStringLiteral("cartEmpty"));
    // An empty cart is the header and this hint at the top: the hint takes
    // the panel's free height.
    column->addWidget(m_empty, 1, Qt::AlignTop);

    // Everything below the header while the cart has entries, scrolling when
    // the window is short.
    m_scroll = newKitScrollArea();
    m_filled = new QWidget;
    m_scroll->setWidget(m_filled);
    auto *filled = new QVBoxLayout(m_filled);
    filled->setContentsMargins(0, 0, 4, 0);
    filled->setSpacing(10);
    // The rows have a host and layout of their own, so showLines can empty m_lines without
    // touching the discount, customer and payment parts.
    auto *linesHost = new QWidget;
    linesHost->setObjectName(QStringLiteral("cartLines"));
    m_lines = new QVBoxLayout(linesHost);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(4);
    filled->addWidget(linesHost);

    m_discount = new NumberField(QStringLiteral("تخفیف"), discount, QStringLiteral("تومان"));
    m_discount->setObjectName(QStringLiteral("discountField"));
    m_discount->setOnChanged([this] {
        if (m_actions.discountEdited)
            m_actions.discountEdited();
    });
    filled->addWidget(m_discount);

    auto *customer = new QHBoxLayout;
    customer->setSpacing(8);
    m_customerName = new TextView(QString(), TextRole::lineTitle(), &LauncherPalette::text);
    m_customerName->setObjectName(QStringLiteral("cartCustomer"));
    customer->addWidget(m_customerName, 1);
    // This 0 belongs to no customer: the pill stays inside the hidden scroll area until showCart
    // sets a balance or hides it.
    m_balance = new BalancePill(0);
    customer->addWidget(m_balance);
    m_customerButton = new GhostButton(QStringLiteral("مشتری"), [this] {
        if (m_actions.pickCustomer)
            m_actions.pickCustomer();
    }, 38);
    m_customerButton->setIcon(QStringLiteral("person_search"));
    m_customerButton->setObjectName(QStringLiteral("pickCustomer"));
    customer->addWidget(m_customerButton);
    filled->addLayout(customer);

    filled->addWidget(new Divider);
    auto *payable = new QHBoxLayout;
    payable->addWidget(new TextView(QStringLiteral("قابل پرداخت"), TextRole::strong(), &LauncherPalette::text));
    payable->addStretch(1);
    m_payable = new TextView(QString(), appTextStyle(21).withWeight(800).withHeight(1.35), &LauncherPalette::accent);
    m_payable->setObjectName(QStringLiteral("payable"));
    payable->addWidget(m_payable);
    filled->addLayout(payable);

    // Marks the editor's place below the payable amount while no editor exists; showCart puts it
    // in and takes it out.
    m_editorSlot = new QVBoxLayout;
    m_editorSlot->setContentsMargins(0, 0, 0, 0);
    filled->addLayout(m_editorSlot);

    // Starts without an action; showCart supplies one when the sale may be recorded.
    m_checkout = new PrimaryButton(QStringLiteral("ثبت فروش"), {}, 48);
    m_checkout->setIcon(QStringLiteral("check"));
    m_checkout->setObjectName(QStringLiteral("checkout"));
    filled->addStretch(1);
    // The hint and the scroll area both have stretch 1, but showCart shows one or the other, so
    // the visible one gets the free height.
    column->addWidget(m_scroll, 1);
    m_scroll->setVisible(false);
    // Kept in view below what scrolls.
    column->addWidget(m_checkout);
    m_checkout->setVisible(false);
}

// hasEntries is separate from lines because a cart may hold only products that have left the menu:
// lines is then empty, yet the discount, customer and checkout parts stay. When hasEntries is
// false the other arguments are not read.
void BuffetCartPanel::showCart(const std::vector<Line> &lines, bool hasEntries, const std::optional<Customer> &customer,
                               qint64 payable, bool canCheckout)
{
    m_clear->setVisible(hasEntries);
    m_empty->setVisible(!hasEntries);
    m_scroll->setVisible(hasEntries);
    m_checkout->setVisible(hasEntries);

    if (!hasEntries) {
        // Drops the rows and m_shown together; if there are none, showLines finds two equal empty
        // lists and returns at once.
        showLines({});
        // The editor goes with the cart, so the next sale gets a new one. removeWidget only takes
        // it out of the layout, hence the hide, and deleteLater keeps the object alive if this
        // call came out of its own callback.
        if (m_editor) {
            m_editorSlot->removeWidget(m_editor);
            m_editor->hide();
            m_editor->deleteLater();
            m_editor = nullptr;
        }
        return;
    }

    showLines(lines);

    // Each part is set only when it changes: a setter lays out or paints
    // again even for the value it has.
    const bool chosen = customer.has_value();
    // An empty optional differs from both true and false, so the first filled cart sets the role
    // and label whichever applies.
    if (m_shownChosen != chosen) {
        m_customerName->setRole(chosen ? &LauncherPalette::text : &LauncherPalette::textMuted);
        m_customerButton->setLabel(chosen ? QStringLiteral("تغییر") : QStringLiteral("مشتری"));
        m_shownChosen = chosen;
    }
    m_customerName->setText(chosen ? customer->name : QStringLiteral("بدون مشتری"));
    // A hidden pill gets the balance even if it is equal, a visible one only when the figure
    // differs. Testing chosen first keeps an empty customer from being read.
    if (chosen && (m_balance->isHidden() || m_balance->balance() != customer->balance))
        m_balance->setBalance(customer->balance);
    m_balance->setVisible(chosen);
    m_payable->setText(formatToman(payable));

    if (!m_editor) {
        m_editor = new PaymentEditor(payable, customer, m_actions.paymentChanged);
        m_editor->setObjectName(QStringLiteral("paymentEditor"));
        m_editorSlot->addWidget(m_editor);
    } else {
        m_editor->setInputs(payable, customer);
    }
    // Not being allowed to check out is expressed as an empty action, so the checkout callback
    // cannot be reached from the button.
    if (m_shownCanCheckout != canCheckout) {
        m_checkout->setAction(canCheckout ? PrimaryButton::Action([this] {
            if (m_actions.checkout)
                m_actions.checkout();
        })
                                          : PrimaryButton::Action());
        m_shownCanCheckout = canCheckout;
    }
}

void BuffetCartPanel::showLines(const std::vector<Line> &lines)
{
    // Uses the price in the line, so a changed price reaches the sum even when the rows are kept.
    const auto totalOf = [](const Line &line) {
        return formatToman(lineAmount(line.product.price, line.quantity));
    };
    // The name is compared too because it is written only when a row is built. Rows 3 and 7 stay
    // if 7 goes from one piece to two; if 7 is removed the sizes differ and all rows are built
    // again. Equal sizes also keep m_shown[i] in range.
    bool same = lines.size() == m_shown.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i)
        same = lines[i].product.id == m_shown[i].id && lines[i].product.name == m_shown[i].name;
    if (same) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            m_shown[i].count->setText(faDigits(lines[i].quantity));
            m_shown[i].sum->setText(totalOf(lines[i]));
        }
        return;
    }

    // These entries point at labels inside the rows, so they are dropped before the rows are.
    m_shown.clear();
    // takeAt hands over the layout item but not the widget, so each is deleted separately. A tap
    // on a row's own button can lead here, for example when the last piece is removed, so the row
    // must outlive the click handler.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const Line &line : lines) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("cartLine"));
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(0, 2, 0, 2);
        r->setSpacing(6);
        auto *name = new TextView(line.product.name, TextRole::lineTitle(), &LauncherPalette::text);
        r->addWidget(name, 1);
        // Copied for the lambdas, since line refers into the caller's vector and does not last
        // until a tap.
        const qint64 id = line.product.id;
        auto *less = new IconButton(QStringLiteral("remove_circle_outline"), &LauncherPalette::danger,
                                    QStringLiteral("کم کردن یکی"), [this, id] {
                                        if (m_actions.removeOne)
                                            m_actions.removeOne(id);
                                    },
                                    30);
        less->setObjectName(QStringLiteral("lessOne"));
        // The key is made from the product id, for example less-7, so it is the same after the row
        // has been rebuilt.
        less->setRepeatTaps(true, QStringLiteral("less-%1").arg(id));
        r->addWidget(less);
        auto *count = new TextView(faDigits(line.quantity), TextRole::figure(), &LauncherPalette::text);
        count->setObjectName(QStringLiteral("lineQuantity"));
        count->setAlignment(Qt::AlignCenter);
        // Keeps the buttons on both sides in place when the figure grows from 9 to 10.
        count->setFixedWidth(26);
        r->addWidget(count);
        auto *more = new IconButton(QStringLiteral("add_circle_outline"), &LauncherPalette::success,
                                    QStringLiteral("یکی بیشتر"), [this, id] {
                                        if (m_actions.addOne)
                                            m_actions.addOne(id);
                                    },
                                    30);
        more->setObjectName(QStringLiteral("moreOne"));
        more->setRepeatTaps(true, QStringLiteral("more-%1").arg(id));
        r->addWidget(more);
        auto *sum = new TextView(totalOf(line), TextRole::bodyStrong(), &LauncherPalette::text);
        sum->setObjectName(QStringLiteral("lineTotal"));
        sum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        sum->setMinimumWidth(92);
        r->addWidget(sum);
        m_lines->addWidget(row);
        // Pushed in the order of lines, so m_shown[i] describes the row of lines[i], as the
        // comparison at the top requires.
        m_shown.push_back({id, line.product.name, count, sum});
    }
}
