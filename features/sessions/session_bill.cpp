/*
 * Shows the bill of a session and closes the session with it. rebuild takes one instant from the
 * floor clock, computes the figures for it and the typed discount, and gives the payable amount
 * and the customer to the payment editor. The editor reports back the parts and an error, and
 * while there is an error the submit button has no action. submit sends the store the instant of
 * the last rebuild, so the session closes at the time the figures were shown for. A discount edit,
 * a picked customer and a changed error each lead to a rebuild.
 */
#include "features/sessions/session_bill.h"

#include "core/bill_figures.h"
#include "core/cart_figures.h"
#include "core/digits.h"
#include "core/floor_controller.h"
#include "core/safe_call.h"
#include "core/store.h"
#include "features/commerce/payment_editor.h"
#include "features/common/balance_pill.h"
#include "features/common/commerce_widgets.h"
#include "features/common/editor_field.h"
#include "features/common/number_field.h"
#include "features/common/text_format.h"
#include "features/customers/customer_picker.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/divider.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// ---- Line ----

SessionBill::Line::Line(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(12);
    m_label = new TextView(label, TextRole::bodyLarge().withHeight(1.5), &LauncherPalette::textMuted, this);
    m_value = new TextView(value, TextRole::lineValue().withHeight(1.5), &LauncherPalette::text, this);
    m_value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // The label takes the spare width and the value keeps its own. AlignTrailing puts the value's
    // text at the end in both layout directions.
    row->addWidget(m_label, 1);
    row->addWidget(m_value);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SessionBill::Line::setValue(const QString &value)
{
    m_value->setText(value);
}

QString SessionBill::Line::label() const
{
    return m_label->text();
}

QString SessionBill::Line::value() const
{
    return m_value->text();
}

// ---- SessionBill ----

QString SessionBill::title(const Device &device)
{
    return QStringLiteral("پایان نشست «") + device.name + QStringLiteral("»");
}

// The session row and its lines are taken once, here; later rebuilds move the instant, the
// discount and the customer. The editor needs the customer and a payable amount, so both are ready
// before it, and setCustomer and rebuild come last because they write to the widgets built above
// them.
SessionBill::SessionBill(FloorController &floor, const Device &device, const SessionRow &session,
                         std::function<void(qint64)> onClosed, QWidget *parent)
    : QWidget(parent), m_floor(floor), m_device(device), m_session(session), m_onClosed(std::move(onClosed))
{
    m_discount = new TextController(QString(), this);
    m_note = new TextController(QString(), this);
    // The customer is read first, so a failure there skips the lines too; the bill then opens
    // without what was not read. The totals do not rest on m_items: billFigures works from the
    // session row.
    try {
        if (session.customerId)
            m_customer = floor.store().customer(*session.customerId);
        m_items = floor.store().sessionItems(session.id);
    } catch (const std::exception &e) {
        qWarning("reading the bill failed: %s", e.what());
    }

    // The lines, the discount, the note, the customer and the split scroll;
    // the totals and the button under them stay in view.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = newKitScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("billScroll"));
    // Given way down to a few lines when the window is short.
    m_scroll->setMinimumHeight(96);
    outer->addWidget(m_scroll, 1);
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Each row is also recorded in m_lines, which lines() returns in that order. The calls
    // therefore have to follow the order on screen, with the footer's total last.
    const auto addLine = [&](QVBoxLayout *to, QWidget *parent, const QString &label, const QString &value) {
        auto *line = new Line(label, value, parent);
        m_lines.push_back(line);
        to->addWidget(line);
        return line;
    };
    // Left empty here: rebuild fills the values that depend on the instant, while the tariff and
    // the item lines are final once added.
    m_played = addLine(column, m_content, QStringLiteral("زمان بازی"), QString());
    addLine(column, m_content, QStringLiteral("تعرفه"), session.tariff.name);
    m_timeCost = addLine(column, m_content, QStringLiteral("هزینهٔ زمان"), QString());
    for (const LineItem &item : m_items)
        addLine(column, m_content, item.name + QStringLiteral(" × ") + faDigits(QString::number(item.qty)),
                formatToman(lineAmount(item)));

    column->addSpacing(8);
    auto *discount = new NumberField(QStringLiteral("تخفیف"), m_discount, QStringLiteral("تومان"), QString(), m_content);
    discount->setObjectName(QStringLiteral("discount"));
    // Each edit recomputes the bill, so the discount that submit reads from the field is the one
    // behind the figures on screen.
    discount->setOnChanged([this] { rebuild(); });
    column->addWidget(discount);
    auto *note = editorField(m_note, QStringLiteral("یادداشت (اختیاری)"), m_content);
    note->setObjectName(QStringLiteral("note"));
    column->addSpacing(4);
    column->addWidget(note);

    auto *customerRow = new QHBoxLayout;
    customerRow->setSpacing(10);
    m_customerName = new TextView(QString(), TextRole::lineTitle().withHeight(1.5), &LauncherPalette::text,
                                  m_content);
    m_customerName->setObjectName(QStringLiteral("billCustomer"));
    customerRow->addWidget(m_customerName, 1);
    m_pillSlot = new QWidget(m_content);
    auto *pillRow = new QHBoxLayout(m_pillSlot);
    pillRow->setContentsMargins(0, 0, 0, 0);
    customerRow->addWidget(m_pillSlot);
    m_customerButton = new GhostButton(QString(), [this] { pickCustomer(); }, 40, m_content);
    m_customerButton->setIcon(QStringLiteral("person_search"));
    m_customerButton->setObjectName(QStringLiteral("billPickCustomer"));
    customerRow->addWidget(m_customerButton);
    column->addSpacing(10);
    column->addLayout(customerRow);
    column->addSpacing(6);

    // The editor needs an amount at construction and gets the payable without a discount; the
    // rebuild that ends the constructor replaces it with one for a fresh instant.
    m_t = floor.now();
    m_editor = new PaymentEditor(billFigures(session, m_t, 0).payable, m_customer,
                                 [this](const std::vector<PaymentPart> &parts, const std::optional<QString> &error) {
                                     // Parts are stored without a rebuild, because no figure
                                     // depends on them. Only a different error rebuilds, and
                                     // m_error is set before that: rebuild calls the editor's
                                     // setInputs, and if the editor reports the same error from
                                     // there, the comparison stops the two from calling each other
                                     // without end.
                                     m_parts = parts;
                                     if (error != m_error) {
                                         m_error = error;
                                         rebuild();
                                     }
                                 },
                                 m_content);
    column->addWidget(m_editor);
    setKitScrollContent(m_scroll, m_content);
    // The dialog sizes itself to the bill: a change of the content's height
    // is a change of the bill's.
    m_content->installEventFilter(this);

    m_footer = new QWidget(this);
    auto *footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(6);
    footer->addSpacing(8);
    footer->addWidget(new Divider(Qt::Horizontal, m_footer));
    footer->addSpacing(2);
    m_totalLine = addLine(footer, m_footer, QStringLiteral("جمع صورتحساب"), QString());
    auto *payableRow = new QHBoxLayout;
    payableRow->addWidget(new TextView(QStringLiteral("قابل پرداخت"), TextRole::blockTitle(),
                                       &LauncherPalette::text, m_footer),
                          1);
    m_payableValue = new TextView(QString(), TextRole::bigFigure().withHeight(1.3), &LauncherPalette::accent,
                                  m_footer);
    m_payableValue->setObjectName(QStringLiteral("payable"));
    payableRow->addWidget(m_payableValue);
    footer->addLayout(payableRow);
    // One line: the footer's height does not follow its width.
    m_errorText = new TextView(QString(), TextRole::bodyStrong().withHeight(1.5), &LauncherPalette::warning,
                               m_footer);
    m_errorText->setObjectName(QStringLiteral("billError"));
    footer->addWidget(m_errorText);
    footer->addSpacing(4);
    m_submit = new PrimaryButton(QStringLiteral("ثبت و بستن نشست"), {}, 50, m_footer);
    m_submit->setIcon(QStringLiteral("check"));
    m_submit->setObjectName(QStringLiteral("billSubmit"));
    footer->addWidget(m_submit);
    outer->addWidget(m_footer);
    // A field reached by the keyboard is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // now is null when focus leaves the application. A widget of the footer or of another
        // window is not inside the content and needs no scrolling.
        if (now && m_content->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now, 0, 12);
    });
    // While the upper part scrolls, its bar narrows it: the footer follows, so
    // both keep one edge.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        // A maximum of 0 means that everything fits and the bar takes no room. Otherwise the bar's
        // width becomes the footer's margin on the bar's side: left in a right-to-left layout,
        // right in the other.
        const int room = max > 0 ? bar->sizeHint().width() : 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_footer->layout()->setContentsMargins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
    });
    setCustomer(m_customer);
    rebuild();
}

bool SessionBill::hasHeightForWidth() const
{
    return true;
}

int SessionBill::heightForWidth(int width) const
{
    // All of it without scrolling: the dialog takes what its window allows
    // and the upper part scrolls in the rest.
    const int content = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    return content + m_footer->sizeHint().height();
}

bool SessionBill::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area keeps its content's layout requests from reaching the outer layout, so that
    // layout's cached sizes are dropped here. The event still goes on to the content, as the base
    // filter returns false.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        layout()->invalidate();
    return QWidget::eventFilter(watched, event);
}

std::vector<std::pair<QString, QString>> SessionBill::lines() const
{
    std::vector<std::pair<QString, QString>> out;
    for (const Line *line : m_lines)
        out.emplace_back(line->label(), line->value());
    return out;
}

bool SessionBill::canSubmit() const
{
    // The button itself holds the answer, since rebuild takes its action away while there is an
    // error; no second flag has to be kept in step.
    return m_submit->isTappable();
}

void SessionBill::rebuild()
{
    m_t = m_floor.now();
    // The figures the store stores when it closes the session at m_t; a
    // discount beyond 64 bits is held, so it leaves nothing to pay.
    m_figures = billFigures(m_session, m_t, readHeldIntField(*m_discount));
    m_played->setValue(formatDuration(m_figures.playedSeconds));
    m_timeCost->setValue(formatToman(m_figures.timeCost));
    m_totalLine->setValue(formatToman(m_figures.total));
    m_payableValue->setText(formatToman(m_figures.payable));
    m_editor->setInputs(m_figures.payable, m_customer);
    // Comes after setInputs, so that an error the editor reports during that call is already in
    // m_error when the text and the button are set.
    m_errorText->setText(m_error.value_or(QString()));
    m_errorText->setVisible(m_error.has_value());
    m_submit->setAction(m_error ? PrimaryButton::Action() : PrimaryButton::Action([this] { submit(); }));
}

// Updates the customer row only. The payment editor learns of the change through rebuild, so a
// caller has to run that next, as the constructor and pickCustomer do.
void SessionBill::setCustomer(const std::optional<Customer> &customer)
{
    m_customer = customer;
    if (customer) {
        m_customerName->setText(customer->name);
        m_customerName->setRole(&LauncherPalette::text);
    } else {
        m_customerName->setText(QStringLiteral("مشتری انتخاب نشده (برای اعتبار یا نسیه لازم است)"));
        m_customerName->setRole(&LauncherPalette::textMuted);
    }
    if (m_pill) {
        // Hidden at once because deleteLater waits for the event loop; until then the old pill
        // would stand beside the new one.
        m_pill->hide();
        m_pill->deleteLater();
        m_pill = nullptr;
    }
    if (customer) {
        m_pill = new BalancePill(*customer, m_pillSlot);
        m_pill->setObjectName(QStringLiteral("billBalance"));
        m_pillSlot->layout()->addWidget(m_pill);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_pill->show();
    }
    m_pillSlot->setVisible(customer.has_value());
    m_customerButton->setLabel(customer ? QStringLiteral("تغییر") : QStringLiteral("انتخاب مشتری"));
}

void SessionBill::pickCustomer()
{
    // The answer may come after the bill is gone, hence the weak pointer. An empty answer leaves
    // the present customer in place.
    QPointer<SessionBill> self(this);
    showCustomerPicker(this, m_floor, [self](std::optional<Customer> picked) {
        if (!self || !picked)
            return;
        self->setCustomer(picked);
        self->rebuild();
    });
}

void SessionBill::submit()
{
    // The button has no action while there is an error, but submit is public and can be called
    // without it.
    if (m_error)
        return;
    // Everything the close needs is copied before run. A rebuild in the middle of it would move
    // m_t and perhaps m_parts, and the copies keep the close to what stood on the bill at the
    // press.
    const qint64 sessionId = m_session.id;
    const std::optional<qint64> customerId = m_customer ? std::optional<qint64>(m_customer->id) : std::nullopt;
    const qint64 discount = readHeldIntField(*m_discount);
    const QString note = m_note->text();
    const std::vector<PaymentPart> parts = m_parts;
    const QDateTime at = m_t;
    qint64 amount = 0;
    QPointer<SessionBill> self(this);
    const std::optional<QString> refused = m_floor.run(
        [&] { amount = m_floor.store().closeSession(sessionId, customerId, discount, note, parts, at); });
    // If the bill was destroyed during run, the toast's parent and m_onClosed went with it, so no
    // member may be touched.
    if (!self)
        return;
    if (refused) {
        Toast::show(this, *refused, ToastKind::error);
        return;
    }
    if (m_onClosed) {
        // The callback may destroy the bill and m_onClosed with it; the local copy lives until the
        // call returns.
        const auto onClosed = m_onClosed;
        callSafely("SessionBill", onClosed, amount);
    }
}
