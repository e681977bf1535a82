/*
 * Lets a user divide an amount over pay methods and reports the result to the owner. The text
 * controllers made in the constructor hold the entries; the chips and inputs over them are thrown
 * away and rebuilt when the customer changes what is offered. Typing and chip taps lead straight
 * to recompute, which reads the fields through split and parts, sets the status line and then
 * calls the owner. Changes from setInputs reach recompute one event-loop turn later. After
 * construction the code's own writes go through writeField, so that they don't pass for typing.
 */
#include "features/commerce/payment_editor.h"

#include "core/money.h"
#include "core/payment_split.h"
#include "core/safe_call.h"
#include "features/common/commerce_widgets.h"
#include "features/common/number_field.h"
#include "features/common/option_chip.h"
#include "features/common/text_format.h"
#include "ui/fields/text_controller.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QGridLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order in which parts are reported. It holds all four methods, offered or not, so payAllBy
// also empties a field that has no input on screen.
constexpr std::array<PayMethod, 4> kMethods{PayMethod::cash, PayMethod::card, PayMethod::credit, PayMethod::debt};

// The status line: an icon and a bold text on a tint of the status colour.
class StatusLine : public QWidget
{
public:
    explicit StatusLine(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("paymentStatus"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void set(const QString &icon, ColorRef color, const QString &text)
    {
        m_icon = icon;
        m_color = color;
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

    QSize sizeHint() const override { return QSize(240, 42); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        const QColor c = m_color.resolve(*pal);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(PaletteColor::withOpacity(c, 0.35), 1));
        p.setBrush(PaletteColor::withOpacity(c, 0.12));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF inner = QRectF(rect()).adjusted(14, 0, -14, 0);
        // The 20-wide icon sits at the reading start, and the text leaves 28 there. In a 240-wide
        // right-to-left line inner spans 14 to 226, so the icon takes 206 to 226 and the text 14
        // to 198.
        const QRectF iconBox(rtl ? inner.right() - 20 : inner.left(), 0, 20, height());
        Icons::paint(p, iconBox, m_icon, 20, c);
        const QRectF textBox = rtl ? inner.adjusted(0, 0, -28, 0) : inner.adjusted(28, 0, 0, 0);
        KitText::Options opt;
        opt.align = Qt::AlignLeading | Qt::AlignVCenter;
        KitText::paint(p, textBox, m_text, TextRole::lineValue(), c, opt);
    }

private:
    QString m_icon = QStringLiteral("check_circle");
    ColorRef m_color = &LauncherPalette::success;
    QString m_text;
};

} // namespace

// The controllers must exist before buildMethods, which hands them to the inputs. The first report
// is queued, so onChanged never runs while the owner is still inside this constructor.
PaymentEditor::PaymentEditor(qint64 amount, std::optional<Customer> customer, OnChanged onChanged, QWidget *parent)
    : QWidget(parent), m_amount(amount), m_customer(std::move(customer)), m_onChanged(std::move(onChanged))
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i] = new TextController(QString(), this);
    if (m_amount >= 1)
        m_fields[0]->setText(QString::number(m_amount));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_methods = new QWidget(this);
    column->addWidget(m_methods);
    m_status = new StatusLine(this);
    column->addWidget(m_status);
    buildMethods();
    static_cast<StatusLine *>(m_status)->set(QStringLiteral("check_circle"), &LauncherPalette::success, QString());
    scheduleRecompute();
}

QString PaymentEditor::allByLabel(PayMethod method)
{
    return QStringLiteral("همه ") + label(method);
}

TextController *PaymentEditor::field(PayMethod method) const
{
    return m_fields[std::size_t(method)];
}

std::vector<PayMethod> PaymentEditor::offered() const
{
    std::vector<PayMethod> out{PayMethod::cash, PayMethod::card};
    if (m_customer && m_customer->balance >= 1)
        out.push_back(PayMethod::credit);
    if (m_customer)
        out.push_back(PayMethod::debt);
    return out;
}

// Called from the constructor and again from setInputs. A widget takes only one layout, so the old
// one goes before the new column is set.
void PaymentEditor::buildMethods()
{
    // The controllers stay; the chips and fields follow the offered methods.
    delete m_methods->layout();
    // deleteLater, because a rebuild can run inside a chip's own tap: payAllBy reports to the
    // owner, who may call setInputs while the chip is still on the call stack. Hiding takes the
    // old row off the screen until the event loop deletes it.
    for (QWidget *child : m_methods->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    auto *column = new QVBoxLayout(m_methods);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *chipRow = new QWidget(m_methods);
    m_chips = new FlowLayout(chipRow, 8, 8);
    auto *fields = new QWidget(m_methods);
    m_grid = new QGridLayout(fields);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(10);
    // The old inputs await deletion, so placeFields must not meet them again. Zero columns matches
    // neither 1 nor 2 and so forces the new grid to be filled.
    m_inputs.clear();
    m_columns = 0;
    for (PayMethod method : offered()) {
        auto *chip = optionChip(allByLabel(method), false, [this, method] { payAllBy(method); }, std::nullopt, chipRow);
        chip->setObjectName(QStringLiteral("payAll-") + name(method));
        m_chips->addWidget(chip);

        QString caption = label(method);
        if (method == PayMethod::credit)
            caption = QStringLiteral("اعتبار مشتری (موجودی ") + formatToman(m_customer->balance) + QStringLiteral(")");
        else if (method == PayMethod::debt)
            caption = QStringLiteral("نسیه (به بدهی مشتری اضافه میشود)");
        auto *input = new NumberField(caption, field(method), QStringLiteral("تومان"), QString(), fields);
        input->setObjectName(QStringLiteral("pay-") + name(method));
        input->setOnChanged([this] {
            if (m_writing)
                return;
            m_touched = true;
            recompute();
        });
        m_inputs.push_back(input);
    }
    column->addWidget(chipRow);
    column->addWidget(fields);
    chipRow->show();
    fields->show();
    placeFields();
}

void PaymentEditor::placeFields()
{
    const int columns = width() >= 440 ? 2 : 1;
    // Resizes that keep the column count stop here. With two columns, inputs 0 to 3 land in (0,0),
    // (0,1), (1,0) and (1,1).
    if (columns == m_columns || !m_grid)
        return;
    m_columns = columns;
    for (QWidget *input : m_inputs)
        m_grid->removeWidget(input);
    for (std::size_t i = 0; i < m_inputs.size(); ++i)
        m_grid->addWidget(m_inputs[i], int(i) / columns, int(i) % columns);
}

void PaymentEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFields();
}

// The flag makes the inputs' change handler ignore this write, so it neither marks the editor as
// touched nor recomputes. Callers recompute or schedule it once their writes are done.
void PaymentEditor::writeField(PayMethod method, const QString &text)
{
    m_writing = true;
    field(method)->setText(text);
    m_writing = false;
}

// With an amount of 50000 and card, card reads 50000 and the other three are empty; an amount
// below 1 empties all four. The tap counts as touching the editor, so a later amount change no
// longer overwrites the split.
void PaymentEditor::payAllBy(PayMethod method)
{
    m_touched = true;
    for (PayMethod m : kMethods)
        writeField(m, m == method && m_amount >= 1 ? QString::number(m_amount) : QString());
    recompute();
}

// Compares old and new first, then stores the inputs, adjusts the fields, rebuilds the inputs if
// needed and queues the report. The old customer and offer must be read before the members are
// overwritten.
void PaymentEditor::setInputs(qint64 amount, const std::optional<Customer> &customer)
{
    const bool amountChanged = amount != m_amount;
    const std::optional<qint64> oldId = m_customer ? std::optional<qint64>(m_customer->id) : std::nullopt;
    const std::optional<qint64> newId = customer ? std::optional<qint64>(customer->id) : std::nullopt;
    const bool customerChanged = oldId != newId;
    const std::vector<PayMethod> offeredBefore = offered();
    const std::optional<qint64> balanceBefore =
        m_customer ? std::optional<qint64>(m_customer->balance) : std::nullopt;
    m_amount = amount;
    m_customer = customer;
    if (amountChanged && !m_touched) {
        writeField(PayMethod::cash, amount >= 1 ? QString::number(amount) : QString());
        writeField(PayMethod::card, QString());
        writeField(PayMethod::credit, QString());
        writeField(PayMethod::debt, QString());
    }
    // Credit and debt need a customer, so their sums fold into cash: cash 20000, credit 30000 and
    // debt 10000 become cash 60000. Card is left alone.
    if (customerChanged && !customer) {
        const qint64 moved = addMoneyHeld(
            addMoneyHeld(readIntField(*field(PayMethod::cash)), readIntField(*field(PayMethod::credit))),
            readIntField(*field(PayMethod::debt)));
        writeField(PayMethod::cash, QString::number(moved));
        writeField(PayMethod::credit, QString());
        writeField(PayMethod::debt, QString());
    }
    const std::optional<qint64> balanceNow = customer ? std::optional<qint64>(customer->balance) : std::nullopt;
    // The credit caption spells out the balance, so a new balance needs a rebuild even when the
    // same methods are offered.
    if (offered() != offeredBefore || balanceNow != balanceBefore)
        buildMethods();
    if (amountChanged || customerChanged)
        scheduleRecompute();
}

// Several changes in one turn give one report. The flag is cleared before recompute so that an
// owner calling setInputs from its callback can queue another round. With this as the timer's
// context, an editor destroyed in the meantime gets no call.
void PaymentEditor::scheduleRecompute()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        recompute();
    });
}

// Reads all four fields, not just the offered ones. Empty text, text that doesn't parse and 0 add
// no part.
std::vector<PaymentPart> PaymentEditor::parts() const
{
    std::vector<PaymentPart> out;
    for (PayMethod m : kMethods) {
        const std::optional<qint64> value = parseIntText(field(m)->text());
        if (value && *value > 0)
            out.push_back(PaymentPart{m, *value});
    }
    return out;
}

PaymentSplit PaymentEditor::split() const
{
    return checkPaymentSplit(m_amount, parts(), m_customer ? std::optional<qint64>(m_customer->balance) : std::nullopt);
}

std::optional<QString> PaymentEditor::error() const
{
    const PaymentSplit s = split();
    switch (s.problem) {
    case PaymentSplit::Problem::remainder:
        return formatToman(s.remainder) + QStringLiteral(" هنوز تقسیم نشده");
    case PaymentSplit::Problem::excess:
        return formatToman(s.excess) + QStringLiteral(" بیشتر از مبلغ است");
    case PaymentSplit::Problem::noCustomer:
        return QStringLiteral("برای اعتبار یا نسیه اول مشتری را انتخاب کن");
    case PaymentSplit::Problem::creditAboveBalance:
        return QStringLiteral("اعتبار مشتری فقط ") + formatToman(s.creditAvailable) + QStringLiteral(" است");
    case PaymentSplit::Problem::none:
    case PaymentSplit::Problem::negativePart: // the fields yield no part below 1
        break;
    }
    return std::nullopt;
}

QString PaymentEditor::statusText() const
{
    return static_cast<StatusLine *>(m_status)->text();
}

void PaymentEditor::recompute()
{
    const PaymentSplit s = split();
    auto *status = static_cast<StatusLine *>(m_status);
    if (s.sumsUp())
        status->set(QStringLiteral("check_circle"), &LauncherPalette::success,
                    QStringLiteral("جمع پرداختها درست است"));
    else if (s.excess > 0)
        status->set(QStringLiteral("info"), &LauncherPalette::warning,
                    formatToman(s.excess) + QStringLiteral(" اضافه است"));
    else
        status->set(QStringLiteral("info"), &LauncherPalette::warning,
                    formatToman(s.remainder) + QStringLiteral(" مانده"));
    // Last in the method because the callback may destroy this editor: parts and error are worked
    // out first, and no member is read after the call.
    if (m_onChanged) {
        // The owner may rebuild around the editor: hand it copies.
        const OnChanged report = m_onChanged;
        const std::vector<PaymentPart> p = parts();
        const std::optional<QString> e = error();
        callSafely("PaymentEditor", report, p, e);
    }
}
