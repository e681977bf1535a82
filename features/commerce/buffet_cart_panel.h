#pragma once

#include "core/models.h"
#include "features/commerce/payment_editor.h"
#include "ui/glass/glass_panel.h"

#include <functional>
#include <optional>
#include <vector>

class BalancePill;
class GhostButton;
class NumberField;
class PrimaryButton;
class QScrollArea;
class QVBoxLayout;
class TextButton;
class TextController;
class TextView;

// The quick sale's cart, 370 px wide: the lines with one-less and one-more
// buttons, the discount, the customer, the payable amount, the payment editor
// and "ثبت فروش". The discount field and the payment editor persist between
// builds so typing is never interrupted; the editor lives while the cart has
// entries.
class BuffetCartPanel : public GlassPanel
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 370;

    struct Line
    {
        Product product;
        qint64 quantity = 0;
    };

    struct Actions
    {
        std::function<void()> clear;
        std::function<void(qint64 productId)> addOne;
        std::function<void(qint64 productId)> removeOne;
        std::function<void()> pickCustomer;
        std::function<void()> checkout;
        std::function<void()> discountEdited;
        PaymentEditor::OnChanged paymentChanged;
    };

    BuffetCartPanel(TextController *discount, Actions actions, QWidget *parent = nullptr);

    // Shows the cart: its lines (of products still on the menu), whether it
    // has entries at all, the customer, the payable amount and whether the
    // sale may be recorded.
    void showCart(const std::vector<Line> &lines, bool hasEntries, const std::optional<Customer> &customer,
                  qint64 payable, bool canCheckout);

    PaymentEditor *paymentEditor() const { return m_editor; }

private:
    // Builds the rows again, or only updates their figures when the same
    // products stand in the same order.
    void showLines(const std::vector<Line> &lines);

    struct ShownLine
    {
        qint64 id = 0;
        QString name;
        TextView *count = nullptr;
        TextView *sum = nullptr;
    };

    Actions m_actions;
    std::vector<ShownLine> m_shown;
    TextButton *m_clear;
    TextView *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_filled;
    QVBoxLayout *m_lines;
    NumberField *m_discount;
    TextView *m_customerName;
    BalancePill *m_balance;
    GhostButton *m_customerButton;
    TextView *m_payable;
    QVBoxLayout *m_editorSlot;
    PaymentEditor *m_editor = nullptr;
    PrimaryButton *m_checkout;
    // What the customer line and the checkout button show now (none before
    // the first filled cart).
    std::optional<bool> m_shownChosen;
    std::optional<bool> m_shownCanCheckout;
};
