/*
 * Drives the customer picker through its dialog: customers go into the store, the floor is opened
 * over them, and the dialog then searches, lists, adds and hands its answer to a callback. The
 * fixture's open() clears the recorded answer, so one test can open the picker several times and
 * judge each opening alone. Customers are saved before openFloor(), because nothing here reloads
 * the floor afterwards. Besides the answers, the tests check which row widgets exist and which
 * parts of the dialog are painted again after a keystroke.
 */
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"

#include "features/common/app_dialog.h"
#include "hall_screen_fixture.h"
#include "ui/fields/text_controller.h"

#include <QPointer>
#include <QSet>
#include <QScrollBar>

namespace {

class CustomerPickerTest : public HallScreenTest
{
protected:
    // May be called again in the same test: it clears what the previous opening recorded and
    // points dialog and body at the new one. A failed ASSERT in here ends only open(), not the
    // test that called it.
    void open()
    {
        result.reset();
        calls = 0;
        dialog = showCustomerPicker(&host.window, *floor, [this](std::optional<Customer> c) {
            ++calls;
            result = c;
        });
        QApplication::processEvents();
        body = dialog->findChild<CustomerPickerBody *>();
        ASSERT_TRUE(body);
    }
    QWidget *search() { return find(dialog, QStringLiteral("customerSearch")); }

    QPointer<AppDialog> dialog;
    // Found inside the dialog and, unlike the QPointer above, not cleared when the widget is
    // destroyed; use it only while the dialog of the last open() lives.
    CustomerPickerBody *body = nullptr;
    std::optional<Customer> result;
    // Tells a picker closed without a choice (calls 1, result empty) from one that has not
    // answered yet (calls 0, result empty).
    int calls = 0;
};

} // namespace

TEST_F(CustomerPickerTest, SearchListsWhatMatchesAsTyped)
{
    // Saved in the reverse of the order the cases expect, so a list in order of saving would fail
    // the first one.
    store->saveCustomer(u("سارا احمدی"), QString(), QStringLiteral("09121234567"));
    store->saveCustomer(u("رضا"), QString(), QString());
    openFloor();

    struct Case
    {
        QString typed;
        std::vector<QString> names;
        QString empty;
    };
    // "1234" and "456" lie inside 09121234567, not at its start, so the phone must match anywhere.
    // Text made only of spaces counts as no search and lists everyone.
    const Case cases[] = {
        {QString(), {u("رضا"), u("سارا احمدی")}, QString()},
        {QStringLiteral("   "), {u("رضا"), u("سارا احمدی")}, QString()},
        {u("سار"), {u("سارا احمدی")}, QString()},
        {QStringLiteral("1234"), {u("سارا احمدی")}, QString()},
        // Persian digits find the phone too: the store reads them as ASCII.
        {u("۱۲۳۴"), {u("سارا احمدی")}, QString()},
        {u("٤٥٦"), {u("سارا احمدی")}, QString()},
        {u("کسی"), {}, u("مشتریای پیدا نشد")},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        retype(search(), c.typed);
        std::vector<QString> names;
        for (const Customer &customer : body->rows()->customers())
            names.push_back(customer.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(body->emptyText(), c.empty);
        // The rows and the empty text take turns: the list shows exactly when something was found.
        EXPECT_EQ(body->rows()->isVisible(), !c.names.empty());
    }

    // A tap on a row closes the dialog with its customer.
    retype(search(), u("سارا"));
    // The search before this leaves a single customer, so row 0 can only be the one saved with a
    // phone.
    tap(body->rows()->rowWidget(0));
    EXPECT_TRUE(closed(dialog));
    // Stops the test before result is read if the callback did not run, or ran twice.
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, u("سارا احمدی"));
    EXPECT_EQ(result->phone, QStringLiteral("09121234567"));
}

TEST_F(CustomerPickerTest, EmptyHallAndTheCloseButton)
{
    openFloor();
    open();
    EXPECT_EQ(body->emptyText(), u("هنوز مشتری ثبت نشده"));
    // Spaces are not a search, so the text stays the one for a hall without customers and does not
    // become the one for no match.
    retype(search(), QStringLiteral("  "));
    EXPECT_EQ(body->emptyText(), u("هنوز مشتری ثبت نشده"));
    tap(dialog->closeButton());
    EXPECT_EQ(calls, 1);
    // open() already left result empty, so this line alone proves little; the call count above
    // shows that the callback ran.
    EXPECT_EQ(result, std::nullopt);
}

TEST_F(CustomerPickerTest, ManyCustomersScrollInsideThreeHundredPixelsWithRowsOnlyInView)
{
    // One transaction gives the 5000 inserts one commit between them. Numbers are padded to four
    // digits, so order by text equals order by number and row 2500 holds customer 2500.
    store->transaction([&] {
        for (int i = 0; i < 5000; ++i)
            store->db().exec("INSERT INTO customers(name, balance, created_at) VALUES(?, 0, 0)",
                             {QStringLiteral("مشتری %1").arg(i, 4, 10, QLatin1Char('0'))});
    });
    openFloor();
    open();
    CustomerRows *rows = body->rows();
    EXPECT_EQ(rows->customers().size(), 5000u);
    EXPECT_EQ(rows->height(), 300);
    EXPECT_GT(rows->verticalScrollBar()->maximum(), 0);
    // Counts the row widgets that are really there by looking at the viewport's direct children;
    // the widgets inside a row are not counted.
    const auto shown = [&] {
        int n = 0;
        for (QWidget *w : rows->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            n += w->isVisible() ? 1 : 0;
        return n;
    };
    // The division drops a row cut off at the bottom edge, and the + 1 allows for it. Building a
    // widget for each of the 5000 customers would break this bound.
    EXPECT_LE(shown(), 300 / CustomerRows::rowHeight + 1);
    // The scroll bar counts in pixels, so this puts the top of row 2500 at the top edge of the
    // view.
    rows->verticalScrollBar()->setValue(CustomerRows::rowHeight * 2500);
    QApplication::processEvents();
    ASSERT_TRUE(rows->rowWidget(2500));
    // A row scrolled out of view has no widget, so callers of rowWidget() must expect null.
    EXPECT_EQ(rows->rowWidget(0), nullptr);
    EXPECT_LE(shown(), 300 / CustomerRows::rowHeight + 1);
    tap(rows->rowWidget(2500));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("مشتری 2500"));

    // A few rows shrink the area to fit.
    open();
    // Matches 0000 to 0009, ten customers; the next search, 0001, leaves one, and the list shrinks
    // to the height of one row.
    retype(search(), QStringLiteral("مشتری 000"));
    EXPECT_EQ(body->rows()->customers().size(), 10u);
    retype(search(), QStringLiteral("مشتری 0001"));
    QApplication::processEvents();
    EXPECT_EQ(body->rows()->height(), CustomerRows::rowHeight);
}

// Rows in view that show the same customer after a keystroke are kept as they
// are: what the window paints again is the search field and the rows whose
// customer changed.
TEST_F(CustomerPickerTest, AKeystrokeRepaintsOnlyRowsWhoseCustomerChanged)
{
    // What the dialog paints, in its own coordinates.
    struct Paints : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            // Only watches: returning false lets the dialog go on to paint as usual.
            return false;
        }
    };
    // Each search lists five, so the list keeps its height and has no scroll
    // bar; "نوری" finds the first three of "آر" and two others.
    for (const char *name : {"آرام نوری", "آرتین نوری", "آرزو نوری", "آرش", "آرمان", "بابک نوری", "بردیا نوری", "بنفشه",
                             "بهار", "بیتا"})
        store->saveCustomer(u(name), QString(), QString());
    openFloor();
    open();
    CustomerRows *rows = body->rows();
    const auto inDialog = [&](QWidget *w) { return QRect(w->mapTo(dialog.data(), QPoint(0, 0)), w->size()); };
    // A row's object name carries the id of its customer, which shows whether a kept widget still
    // stands for the right one. Rows out of view have no widget and are skipped.
    const auto rowsShowTheirCustomers = [&] {
        for (std::size_t i = 0; i < rows->customers().size(); ++i) {
            QWidget *row = rows->rowWidget(i);
            if (row && row->objectName() != QStringLiteral("customer-%1").arg(rows->customers()[i].id))
                return false;
        }
        return true;
    };
    body->search()->setText(u("آر"));
    QApplication::processEvents();
    ASSERT_TRUE(rowsShowTheirCustomers());
    Paints paints;
    // Installed after the first search has settled, so the paints of opening the dialog and
    // filling the list are not recorded.
    dialog->installEventFilter(&paints);

    const struct
    {
        const char *typed;
        std::size_t listed;
        // Counted by position: "ب" still finds "بابک نوری" and "بردیا نوری", but they move from
        // rows 3 and 4 to rows 0 and 1, so all five rows change.
        std::size_t repainted; // rows in view whose customer changed
    } steps[] = {
        {"آر ", 5, 0},  // the same list
        {"نوری", 5, 2}, // the first three stay
        {"ب", 5, 5},    // every row shows another customer
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.typed);
        paints.region = QRegion();
        body->search()->setText(u(step.typed));
        QApplication::processEvents();
        EXPECT_EQ(rows->customers().size(), step.listed);
        EXPECT_TRUE(rowsShowTheirCustomers());
        // The search field repaints because its text changed, so its area is taken out before the
        // rows are judged.
        const QRegion painted = paints.region - inDialog(search());
        QRegion rowsArea;
        std::size_t repainted = 0;
        for (std::size_t i = 0; i < rows->customers().size(); ++i) {
            if (QWidget *row = rows->rowWidget(i); row && row->isVisible()) {
                rowsArea += inDialog(row);
                repainted += painted.intersects(inDialog(row)) ? 1 : 0;
            }
        }
        EXPECT_EQ(repainted, step.repainted);
        // Nothing outside the rows may be painted. For the first step, where no row is painted
        // either, this means that the dialog painted nothing beyond the search field.
        EXPECT_TRUE((painted - rowsArea).isEmpty());
    }
}

TEST_F(CustomerPickerTest, QuickAdd)
{
    const qint64 other = store->saveCustomer(u("نوید"), QString(), QStringLiteral("09125550000"));
    int hooks = 0;
    // Set after the first customer is saved, and the counter is zeroed for each case, so only the
    // picker's own saves count. The cases expect a call for a customer with a phone and none for
    // one without.
    store->onCustomerSaved = [&](const QString &, const QString &, const std::optional<QString> &) { ++hooks; };
    openFloor();

    struct Case
    {
        const char *name;
        QString typedName, phone, nationalId;
        QString refusal;                  // empty: added and chosen
        // Stays empty when no phone was typed: an empty field is stored as no value, not as an
        // empty string.
        std::optional<QString> storedPhone;
        int hooks;
    };
    // The third phone is 09125550000 in Persian digits, the number saved above, so a clash must be
    // found after the digits are converted.
    const Case cases[] = {
        {"only a name", u("آرش"), QString(), QString(), QString(), std::nullopt, 0},
        {"Persian-digit phone stored in ASCII", u("بهار"), u("۰۹۱۲۷۷۷۶۶۵۵"), QString(), QString(),
         QStringLiteral("09127776655"), 1},
        {"a phone another customer has", u("کاوه"), u("۰۹۱۲۵۵۵۰۰۰۰"), QString(), u("این شماره برای «نوید» ثبت شده"),
         std::nullopt, 0},
        {"no name", QString(), QString(), QString(), u("نام مشتری را وارد کن"), std::nullopt, 0},
        {"a bad national id", u("لیلا"), QString(), QStringLiteral("123"),
         u("کد ملی معتبر نیست؛ ۱۰ رقم را درست وارد کن"), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hooks = 0;
        clearToast();
        const std::size_t before = store->customers().size();
        open();
        EXPECT_FALSE(body->isAdding());
        tap(dialog, QStringLiteral("newCustomer"));
        ASSERT_TRUE(body->isAdding());
        typeInto(find(dialog, QStringLiteral("newName")), c.typedName);
        typeInto(find(dialog, QStringLiteral("newPhone")), c.phone);
        typeInto(find(dialog, QStringLiteral("newNationalId")), c.nationalId);
        tap(dialog, QStringLiteral("addCustomer"));
        EXPECT_EQ(hooks, c.hooks);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(closed(dialog));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->name, c.typedName);
            EXPECT_EQ(result->phone, c.storedPhone);
            EXPECT_EQ(result->nationalId, std::nullopt);
            EXPECT_EQ(result->balance, 0);
            // Exactly one more customer: neither a lost save nor a double one passes.
            EXPECT_EQ(store->customers().size(), before + 1);
            // The controller already lists the new customer.
            EXPECT_TRUE(std::any_of(floor->customers().begin(), floor->customers().end(),
                                    [&](const Customer &x) { return x.id == result->id; }));
        } else {
            ASSERT_FALSE(closed(dialog));
            EXPECT_EQ(toastText(), c.refusal);
            EXPECT_EQ(toastKind(), ToastKind::error);
            EXPECT_EQ(store->customers().size(), before);
            // The form keeps what was typed.
            EXPECT_EQ(body->name()->text(), c.typedName);
            // The phone still has its Persian digits here; they are converted for the store, not
            // in the field.
            EXPECT_EQ(body->phone()->text(), c.phone);
            EXPECT_EQ(calls, 0);
            // A refusal leaves the dialog open, so it is closed by hand before the next case opens
            // its own.
            dialog->pop();
        }
    }
    EXPECT_TRUE(store->customer(other));
}
