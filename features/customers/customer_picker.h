#pragma once

#include "core/models.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppDialog;
class CustomerRows;
class FloorController;
class QVBoxLayout;
class TextController;
class TextView;

// The customer search and quick-add body of the customer picker. Every
// change of the search text lists the customers again; "مشتری تازه" turns the
// lower area into a form that registers a customer and chooses it.
class CustomerPickerBody : public QWidget
{
    Q_OBJECT

public:
    CustomerPickerBody(FloorController &floor, std::function<void(const Customer &)> onChosen,
                       QWidget *parent = nullptr);

    TextController *search() const { return m_search; }
    TextController *name() const { return m_name; }
    TextController *phone() const { return m_phone; }
    TextController *nationalId() const { return m_nationalId; }
    bool isAdding() const { return m_adding; }
    CustomerRows *rows() const { return m_rows; }
    // The text shown instead of an empty list ("" while the list has rows).
    QString emptyText() const;

    // Lists the customers for the search text as typed.
    void refresh();
    // Shows the quick-add form.
    void startAdding();
    // Registers the typed customer and chooses it; a refusal is shown as an
    // error toast and the form keeps what was typed.
    void addCustomer();

private:
    FloorController &m_floor;
    std::function<void(const Customer &)> m_onChosen;
    TextController *m_search;
    TextController *m_name;
    TextController *m_phone;
    TextController *m_nationalId;
    bool m_adding = false;
    CustomerRows *m_rows;
    TextView *m_empty;
    QWidget *m_lower;
    QVBoxLayout *m_column;
};

// Opens "انتخاب مشتری" over context's window; onResult gets the tapped or
// newly added customer, or none when the dialog closes without a choice.
AppDialog *showCustomerPicker(QWidget *context, FloorController &floor,
                              std::function<void(std::optional<Customer>)> onResult);
