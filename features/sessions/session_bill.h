#pragma once

#include "core/bill_figures.h"
#include "core/models.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class FloorController;
class GhostButton;
class PaymentEditor;
class PrimaryButton;
class QScrollArea;
class QVBoxLayout;
class TextController;
class TextView;

// The end-of-session bill: what the session cost at the bill's own instant
// (play time, tariff, time cost, each buffet line, total), a discount, a
// note and a customer, the payment split, and the button that closes the
// session at that instant with the split.
class SessionBill : public QWidget
{
    Q_OBJECT

public:
    // A row of the bill: a label at the start in muted text, a value at the
    // end in bold text.
    class Line : public QWidget
    {
    public:
        Line(const QString &label, const QString &value, QWidget *parent = nullptr);
        void setValue(const QString &value);
        QString label() const;
        QString value() const;

    private:
        TextView *m_label;
        TextView *m_value;
    };

    // onClosed gets the amount stored on the closed session.
    SessionBill(FloorController &floor, const Device &device, const SessionRow &session,
                std::function<void(qint64 amount)> onClosed, QWidget *parent = nullptr);

    // Takes the floor clock's instant and brings every figure up to it.
    void rebuild();
    // Closes the session at the last rebuild's instant; a refusal shows as an
    // error toast and the bill stays as it is.
    void submit();
    // Opens the customer picker; a customer coming back becomes the bill's.
    void pickCustomer();

    const QDateTime &instant() const { return m_t; }
    const BillFigures &figures() const { return m_figures; }
    qint64 total() const { return m_figures.total; }
    qint64 payable() const { return m_figures.payable; }
    const std::optional<Customer> &customer() const { return m_customer; }
    const std::optional<QString> &error() const { return m_error; }
    const std::vector<PaymentPart> &parts() const { return m_parts; }
    // The bill's lines, top to bottom, as (label, value).
    std::vector<std::pair<QString, QString>> lines() const;
    TextController *discount() const { return m_discount; }
    TextController *note() const { return m_note; }
    PaymentEditor *paymentEditor() const { return m_editor; }
    bool canSubmit() const;

    static QString title(const Device &device);

    // Its whole height at a width, for the dialog; the upper part scrolls
    // when the dialog is given less.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCustomer(const std::optional<Customer> &customer);

    FloorController &m_floor;
    Device m_device;
    SessionRow m_session;
    std::function<void(qint64)> m_onClosed;
    TextController *m_discount;
    TextController *m_note;
    std::optional<Customer> m_customer;
    std::vector<PaymentPart> m_parts;
    std::optional<QString> m_error;
    std::vector<LineItem> m_items;
    QDateTime m_t;
    BillFigures m_figures;

    QScrollArea *m_scroll;
    QWidget *m_content;
    QWidget *m_footer;
    std::vector<Line *> m_lines;
    Line *m_played;
    Line *m_timeCost;
    Line *m_totalLine;
    TextView *m_payableValue;
    TextView *m_customerName;
    QWidget *m_pillSlot;
    QWidget *m_pill = nullptr;
    GhostButton *m_customerButton;
    PaymentEditor *m_editor = nullptr;
    TextView *m_errorText;
    PrimaryButton *m_submit;
};
