// The device session panel in the dashboard's frame over a page: the start
// form, maintenance, the running session in its states, the bill; the
// customer picker adding a customer; the payment editor in its states.
#include "tools/gallery/gallery.h"
#include "tools/gallery/panel_hall.h"

#include "core/floor_controller.h"
#include "features/commerce/payment_editor.h"
#include "features/common/app_dialog.h"
#include "features/common/section_title.h"
#include "features/customers/customer_picker.h"
#include "features/customers/customer_rows.h"
#include "features/dashboard/dashboard_dialog.h"
#include "features/dashboard/device_dashboard.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/sessions/device_session_panel.h"
#include "features/sessions/session_bill.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/text_controller.h"
#include "ui/glass/glass_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The session shots open a device's dashboard from the shared panel hall, switch it to the session
// tab and then work the form as a user would, finding widgets by object name and clicking or
// typing. Events are processed between steps because the next widget may appear only after the
// last action has been handled. A step that finds no target does nothing, so a wrong name shows up
// as a picture in the wrong state and not as an error. The payment shot differs: it builds its
// editors directly and fills their fields by code.
void openDashboard(QWidget *host, qint64 deviceId)
{
    gallery::PanelHall &hall = gallery::panelHall();
    for (const Device &d : hall.floor->devices()) {
        if (d.id == deviceId)
            showDeviceDashboard(host, *hall.floor, d);
    }
    QApplication::processEvents();
    // The session panel lives on the dashboard's session tab.
    for (auto *dialog : host->findChildren<DashboardDialog *>())
        dialog->dashboard()->state().setTab(DashTab::session);
    QApplication::processEvents();
    // A second round, for events that were queued while the first was handled.
    QApplication::processEvents();
}

DeviceSessionPanel *panelIn(QWidget *host)
{
    // Null while no dashboard with a session panel is open, so callers check it.
    return host->findChild<DeviceSessionPanel *>();
}

QWidget *named(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>(name)) {
        // Several widgets may share a name, so the first one not hidden inside its window is
        // taken. Visibility is asked relative to the window, which works even if the window itself
        // isn't on screen.
        if (w->isVisibleTo(root->window()))
            return w;
    }
    return nullptr;
}

void tapNamed(QWidget *root, const QString &name)
{
    if (QWidget *w = named(root, name)) {
        gallery::click(w);
        QApplication::processEvents();
    }
}

void typeNamed(QWidget *root, const QString &name, const QString &text)
{
    if (QWidget *w = named(root, name)) {
        // The name belongs to the field around the line edit: findChild() looks only at
        // descendants, so a bare QLineEdit with this name would not be typed into.
        auto *line = w->findChild<QLineEdit *>();
        if (!line)
            return;
        gallery::focus(line);
        gallery::type(line, text);
        QApplication::processEvents();
    }
}

AppDialog *topDialog(QWidget *host)
{
    AppDialog *top = nullptr;
    // Looks at the host's direct children only and keeps the last one in child order that isn't
    // closing. Null when there is none.
    for (AppDialog *d : host->findChildren<AppDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!d->isClosing())
            top = d;
    }
    return top;
}

void startForm(QWidget *host)
{
    gallery::PanelHall &hall = gallery::panelHall();
    openDashboard(host, hall.consoleFree);
    DeviceSessionPanel *panel = panelIn(host);
    if (!panel)
        return;
    tapNamed(panel, QStringLiteral("controllers-2"));
    // Has to come before typing the minutes, as typeNamed() finds only visible fields. The minutes
    // are typed in Persian digits and mean 90.
    tapNamed(panel, QStringLiteral("duration-custom"));
    typeNamed(panel, QStringLiteral("customMinutes"), QStringLiteral("۹۰"));
    panel->chooseGame(QStringLiteral("FIFA 24"));
    panel->pickCustomer();
    QApplication::processEvents();
    if (AppDialog *picker = topDialog(host)) {
        if (auto *body = picker->findChild<CustomerPickerBody *>()) {
            // The list may have no row at index 5; then the picker simply stays open.
            if (QWidget *row = body->rows()->rowWidget(5))
                gallery::click(row);
        }
    }
    QApplication::processEvents();
}

void bill(QWidget *host)
{
    gallery::PanelHall &hall = gallery::panelHall();
    openDashboard(host, hall.consoleBill);
    DeviceSessionPanel *panel = panelIn(host);
    if (!panel)
        return;
    tapNamed(panel, QStringLiteral("openBill"));
    AppDialog *dialog = topDialog(host);
    if (!dialog)
        return;
    // The discount is entered before the pay-all tap, so that the tap works with the discount
    // already in place.
    typeNamed(dialog, QStringLiteral("discount"), QStringLiteral("5000"));
    tapNamed(dialog, QStringLiteral("payAll-credit"));
    QApplication::processEvents();
    // The error and the disabled button lie at the bottom.
    QTimer::singleShot(60, dialog, [dialog] {
        // Runs after 60 ms, within the shot's settle time of 200, so that the scroll range can
        // first take in the new content. The dialog is the timer's context, so the call is dropped
        // if the dialog is gone by then.
        dialog->scrollArea()->verticalScrollBar()->setValue(dialog->scrollArea()->verticalScrollBar()->maximum());
    });
}

void pickerAdding(QWidget *host)
{
    showCustomerPicker(host, *gallery::panelHall().floor, {});
    QApplication::processEvents();
    AppDialog *dialog = topDialog(host);
    if (!dialog)
        return;
    // Opens the form for the new customer first; without it the two fields below would not be
    // found.
    tapNamed(dialog, QStringLiteral("newCustomer"));
    typeNamed(dialog, QStringLiteral("newName"), QStringLiteral("آرش مرادی"));
    typeNamed(dialog, QStringLiteral("newPhone"), QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"));
}

// Three editors side by side: as opened, a remainder, credit above balance.
void editors(QWidget *host)
{
    gallery::panelPage(host);
    auto *content = new QWidget(host);
    content->setGeometry(host->rect());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(40, 36, 40, 36);
    column->setSpacing(24);
    column->addWidget(new SectionTitle(QStringLiteral("تقسیم پرداخت"), QStringLiteral("ویرایشگر پرداخت در سه حالت")));
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    Customer sara;
    sara.id = 1;
    sara.name = QStringLiteral("سارا احمدی");
    sara.balance = 45000;
    // All three start from the same amount. The first two differ only in what editorsAct() types
    // later; the third alone has a customer, with a balance of 45000.
    const struct
    {
        const char *name;
        qint64 amount;
        std::optional<Customer> customer;
    } cards[] = {{"fresh", 185000, std::nullopt}, {"remainder", 185000, std::nullopt}, {"credit", 185000, sara}};
    for (const auto &card : cards) {
        auto *glass = new GlassPanel(content);
        glass->setPadding(QMargins(20, 20, 20, 20));
        auto *editor = new PaymentEditor(card.amount, card.customer, {}, glass);
        // editorsAct() finds the editors by these names, so change them in both places.
        editor->setObjectName(QString::fromLatin1(card.name));
        glass->setChild(editor);
        row->addWidget(glass, 1, Qt::AlignTop);
    }
    column->addLayout(row);
    column->addStretch(1);
}

void editorsAct(QWidget *host)
{
    if (auto *e = host->findChild<PaymentEditor *>(QStringLiteral("remainder"))) {
        // 100000 in cash and 50000 by card make 150000 of 185000, which leaves 35000 open. The sum
        // is recomputed once, after both fields are set.
        e->field(PayMethod::cash)->setText(QStringLiteral("100000"));
        e->field(PayMethod::card)->setText(QStringLiteral("50000"));
        e->recompute();
    }
    if (auto *e = host->findChild<PaymentEditor *>(QStringLiteral("credit"))) {
        // 85000 and 100000 cover the 185000 exactly, but the credit part is 55000 above the
        // customer's balance of 45000.
        e->field(PayMethod::cash)->setText(QStringLiteral("85000"));
        e->field(PayMethod::credit)->setText(QStringLiteral("100000"));
        e->recompute();
    }
}

using gallery::PanelHall;

gallery::Shot dashboardShot(const char *name, qint64 PanelHall::*device)
{
    // Takes a pointer to the member and not the id itself: the shots are registered at static
    // initialisation, and the hall should be asked for only when the act runs.
    return {.name = QString::fromLatin1(name), .size = {1280, 800}, .build = gallery::panelPage,
            .act = [device](QWidget *host) { openDashboard(host, gallery::panelHall().*device); }, .settleMs = 150};
}

gallery::Register shots{
    {.name = QStringLiteral("session-start"), .size = {1280, 800}, .build = gallery::panelPage, .act = startForm,
     .settleMs = 150},
    dashboardShot("session-maintenance", &PanelHall::pcRepair),
    dashboardShot("session-running-open", &PanelHall::pcOpen),
    dashboardShot("session-running-warning", &PanelHall::consoleWarning),
    dashboardShot("session-running-overtime", &PanelHall::pcOvertime),
    dashboardShot("session-running-paused", &PanelHall::pcPaused),
    {.name = QStringLiteral("session-bill"), .size = {1280, 800}, .build = gallery::panelPage, .act = bill,
     .settleMs = 200},
    {.name = QStringLiteral("customer-picker-adding"), .size = {1280, 800}, .build = gallery::panelPage,
     .act = pickerAdding, .settleMs = 150},
    {.name = QStringLiteral("payment-editor"), .size = {1280, 800}, .build = editors, .act = editorsAct,
     .settleMs = 100},
};

} // namespace
