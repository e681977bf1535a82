#pragma once

#include "core/models.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CustomerListView;
class EmptyState;
class FloorController;
class GlassPanel;
class KpiCard;
class OptionChip;
class QStackedLayout;
class TextController;

// The shell's page of the gamenet's customers: three totals, a search with a
// debtors-only filter, the list, and per customer the wallet dialog and the
// editor. It reads through the controller's store at every build and writes
// only through FloorController::run. A hidden page does not rebuild; it
// catches up when shown.
class CustomersPage : public QWidget
{
    Q_OBJECT

public:
    explicit CustomersPage(FloorController &floor, QWidget *parent = nullptr);
    ~CustomersPage() override;

    // Opens the editor for the customer, or for a new one; onClosed runs when
    // the editor has closed.
    void edit(const std::optional<Customer> &customer, std::function<void()> onClosed = {});
    // Opens the wallet dialog of the customer.
    void openWallet(const Customer &customer);
    // Reads the list, the count and the totals again (only while shown).
    void rebuild();

    TextController *searchController() const { return m_search; }
    bool debtorsOnly() const { return m_debtorsOnly; }
    void setDebtorsOnly(bool on);
    CustomerListView *list() const { return m_list; }
    // How many times the page has been built, for tests.
    int buildCount() const { return m_builds; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showEmpty(const QString &title, const QString &subtitle);

    FloorController &m_floor;
    TextController *m_search;
    bool m_debtorsOnly = false;
    bool m_dirty = true;
    int m_builds = 0;

    KpiCard *m_count;
    KpiCard *m_debt;
    KpiCard *m_credit;
    OptionChip *m_debtorsChip;
    GlassPanel *m_panel;
    QStackedLayout *m_stack;
    CustomerListView *m_list;
    QPointer<EmptyState> m_empty;
    QString m_emptyTitle;
};
