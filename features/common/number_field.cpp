/*
 * Paints a label and a rounded box itself and lays a frameless-looking line edit over that box,
 * with the size helpers at the top shared by the size hints, the child placement and the painting.
 * Typed or pasted text passes through the validator into the edit, which is bound to the caller's
 * controller. The textChanged handler then compares the text with the last one seen and calls the
 * owner's callback on a real change. Focus changes of the edit reach the field through an event
 * filter, because the border that shows them belongs to the field.
 */
#include "features/common/number_field.h"

#include "features/common/text_format.h"
#include "ui/fields/digit_filters.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QValidator>

#include <cmath>

namespace {

constexpr qreal kPad = 14;
constexpr qreal kRadius = 14;
constexpr int kLabelGap = 6;

AppTextStyle labelStyle()
{
    return TextRole::fieldLabel();
}

AppTextStyle inputStyle()
{
    return appTextStyle(15).withWeight(700);
}

AppTextStyle suffixStyle()
{
    return TextRole::bodySmall();
}

// Rounded up to whole pixels, so a fractional line height doesn't cut the label.
int labelHeight()
{
    return int(std::ceil(labelStyle().lineHeight()));
}

int boxHeight()
{
    return int(std::ceil(2 * kPad + inputStyle().lineHeight()));
}

// Lets only digits of the three scripts through, then makes them ASCII with
// the caret at the end.
class NumberFilter : public QValidator
{
public:
    using QValidator::QValidator;

    // Rewrites the input in place and accepts the result instead of refusing it: a pasted "12a3"
    // becomes "123" rather than being dropped whole. The caret is replaced too, since removed
    // characters would leave the old position pointing elsewhere.
    State validate(QString &input, int &pos) const override
    {
        static const QRegularExpression notDigit(QStringLiteral("[^0-9\u06F0-\u06F9\u0660-\u0669]"));
        QString kept = input;
        kept.remove(notDigit);
        const FilteredText filtered = Digits::apply(kept);
        input = filtered.text;
        pos = filtered.cursor;
        return Acceptable;
    }
};

} // namespace

NumberField::NumberField(const QString &label, TextController *controller, const QString &suffix, const QString &hint,
                         QWidget *parent)
    : QWidget(parent), m_label(label), m_suffix(suffix)
{
    m_input = new KitLineEdit(this);
    m_input->setTextStyle(inputStyle());
    // The number keeps its place at the left even on a right-to-left page, because the suffix is
    // painted at the absolute right.
    m_input->setLayoutDirection(Qt::LeftToRight);
    m_input->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_input->setValidator(new NumberFilter(m_input));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly);
    m_input->setHint(hint, TextRole::body());
    m_input->bind(controller);
    // Read after bind and before the connection below, so text already in the edit counts as the
    // starting state and doesn't reach the callback.
    m_lastText = m_input->text();
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        // A refused key leaves the text as it was: that is no change.
        if (text == m_lastText)
            return;
        // Stored before the callback runs: if the callback edits the text again, the nested signal
        // compares against the current value.
        m_lastText = text;
        if (!m_onChanged)
            return;
        // An exception of the callback ends here, as Qt doesn't support exceptions thrown through
        // its signal delivery.
        try {
            m_onChanged();
        } catch (...) {
        }
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// An empty function switches the reporting off.
void NumberField::setOnChanged(std::function<void()> onChanged)
{
    m_onChanged = std::move(onChanged);
}

QSize NumberField::sizeHint() const
{
    return QSize(220, labelHeight() + kLabelGap + boxHeight());
}

QSize NumberField::minimumSizeHint() const
{
    return QSize(100, labelHeight() + kLabelGap + boxHeight());
}

// The box starts below the label and its gap and takes the full width. Both resizeEvent and
// paintEvent rely on it, which keeps the edit inside the painted border.
QRectF NumberField::boxRect() const
{
    return QRectF(0, labelHeight() + kLabelGap, width(), boxHeight());
}

void NumberField::resizeEvent(QResizeEvent *)
{
    const QRectF box = boxRect();
    // The unit sits at the end of the left-to-right line, inside the box.
    const qreal suffixW = m_suffix.isEmpty() ? 0 : KitText::measure(m_suffix, suffixStyle()).width() + 8;
    // At a width of 220 without a suffix the edit starts at x = 14 and is 220 - 28 = 192 wide; a
    // suffix takes its own width plus 8 off the right. The pixel left free above and below keeps
    // the edit off the normal border.
    m_input->setGeometry(QRectF(box.left() + kPad, box.top() + 1, box.width() - 2 * kPad - suffixW, box.height() - 2)
                             .toRect());
}

// Watches without consuming: the base class call lets the edit handle its focus event as usual.
bool NumberField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void NumberField::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, QRectF(0, 0, width(), labelHeight()), m_label, labelStyle(), pal->textMuted, opt);

    const bool focused = m_input->hasFocus();
    const qreal w = focused ? 1.6 : 1.0;
    const QRectF box = boxRect();
    p.setBrush(pal->panel);
    p.setPen(QPen(focused ? pal->accent : pal->border, w));
    // The stroke is centred on its path, so the path moves in by half the pen width and the radius
    // shrinks by the same amount. Focused, that is 0.8 and 13.2, which leaves the outer corner at
    // 14.
    p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius - w / 2, kRadius - w / 2);

    if (!m_suffix.isEmpty()) {
        KitText::Options end;
        end.align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        KitText::paint(p, box.adjusted(kPad, 0, -kPad, 0), m_suffix, suffixStyle(), pal->textMuted, end);
    }
}
