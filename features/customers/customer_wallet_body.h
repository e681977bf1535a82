#pragma once

#include "core/models.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppDialog;
class FloorController;
class GhostButton;
class OptionChip;
class QVBoxLayout;
class TextController;
class TextView;
class ToastView;

// The body of a customer's wallet dialog: the balance, a top-up in cash or by
// card (with the whole debt as a shortcut) and the 20 newest moves. It reads
// the customer and the moves from the store at each build and builds again
// after each top-up; it does not follow the floor controller.
class CustomerWalletBody : public QWidget
{
    Q_OBJECT

public:
    // amount belongs to the opener. onEdit runs after the dialog has closed,
    // with the customer as the body last read it.
    CustomerWalletBody(FloorController &floor, const Customer &rowCustomer, TextController *amount,
                       AppDialog *dialog, std::function<void(const Customer &)> onEdit, QWidget *parent = nullptr);

    // The label of a wallet move's kind, with a top-up's note.
    static QString kindLabel(const WalletMove &move);

    const Customer &customer() const { return m_customer; }
    PayMethod method() const { return m_method; }
    void setMethod(PayMethod method);
    // The top-up of the typed amount by the chosen method.
    void submit();
    void build();

private:
    FloorController &m_floor;
    Customer m_rowCustomer;
    Customer m_customer;
    TextController *m_amount;
    AppDialog *m_dialog;
    std::function<void(const Customer &)> m_onEdit;
    PayMethod m_method = PayMethod::cash;

    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    OptionChip *m_cash = nullptr;
    OptionChip *m_card = nullptr;
    // The "ثبت شد" of the last top-up while it is on screen.
    QPointer<ToastView> m_done;
};
