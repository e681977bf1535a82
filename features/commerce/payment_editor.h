#pragma once

#include "core/models.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class FlowLayout;
struct PaymentSplit;
class QGridLayout;
class TextController;
class TextView;

// Splits an amount over the pay methods: "all by one method" chips and one
// money field per offered method (cash and card always, credit for a customer
// with a positive balance, debt for any customer), then a status line with
// the sum against the amount. After every change it reports the parts and
// the first error to its owner; it writes nothing itself.
class PaymentEditor : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const std::vector<PaymentPart> &parts, const std::optional<QString> &error)>;

    // The cash field starts with the amount; the first report follows the
    // first frame.
    PaymentEditor(qint64 amount, std::optional<Customer> customer, OnChanged onChanged, QWidget *parent = nullptr);

    // The owner's new inputs. An amount change before any typing moves the
    // whole amount to cash; losing the customer moves credit and debt to
    // cash. Either change reports again after the current frame.
    void setInputs(qint64 amount, const std::optional<Customer> &customer);

    // Writes the whole amount into one method's field and empties the others.
    void payAllBy(PayMethod method);
    // Reads the fields, reports the parts and the error and refreshes the
    // status line.
    void recompute();

    qint64 amount() const { return m_amount; }
    const std::optional<Customer> &customer() const { return m_customer; }
    TextController *field(PayMethod method) const;
    bool isTouched() const { return m_touched; }
    // The methods offered to the current customer, in order.
    std::vector<PayMethod> offered() const;
    // The parts and error of the fields now.
    std::vector<PaymentPart> parts() const;
    std::optional<QString> error() const;
    // The status line's text now.
    QString statusText() const;

    static QString allByLabel(PayMethod method);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMethods();
    // Two fields a row where they fit, else one.
    void placeFields();
    void scheduleRecompute();
    void writeField(PayMethod method, const QString &text);
    // The parts checked against the amount and the customer.
    PaymentSplit split() const;

    qint64 m_amount;
    std::optional<Customer> m_customer;
    OnChanged m_onChanged;
    std::array<TextController *, 4> m_fields{};
    bool m_touched = false;
    bool m_writing = false;
    bool m_pending = false;
    FlowLayout *m_chips = nullptr;
    QGridLayout *m_grid = nullptr;
    std::vector<QWidget *> m_inputs;
    int m_columns = 0;
    QWidget *m_methods = nullptr;
    QWidget *m_status = nullptr;
};
