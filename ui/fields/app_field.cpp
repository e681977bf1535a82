/*
 * Builds a text input from nested widgets: the field paints the label, a child box paints fill,
 * border and icon, and a line edit inside the box takes the typing. Focus and hover changes meet
 * in updateLook(), which sets targets for animated values; the focus value's steps then repaint
 * the box and refit the glow. The glow reads its shadow list back from the field through a
 * callback, so the list must be stored before a refresh. Password state passes through applyEcho()
 * and geometry through layoutBox(), which has to run again whenever the reveal button comes or
 * goes.
 */
#include "ui/fields/app_field.h"

#include "ui/buttons/tap_area.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/glass/outer_shadow.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/motion/animated_value.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kBoxHeight = 52;
constexpr int kLabelGap = 7;
constexpr qreal kRadius = 16;
constexpr qreal kIconInset = 14;
constexpr qreal kIcon = 20;

// Used for both measuring and painting, so the strip reserved for the label fits the text drawn in
// it.
AppTextStyle labelStyle()
{
    return appTextStyle(12.5).withWeight(600);
}

int labelHeight()
{
    // Rounded up, since a truncated fraction would cut into the label's last pixel row.
    return int(std::ceil(labelStyle().lineHeight()));
}

// The eye that shows or hides the password.
class RevealButton : public TapArea
{
public:
    RevealButton(AppField *field, QWidget *parent)
        : TapArea([field] { field->toggleReveal(); }, parent), m_field(field)
    {
        // layoutBox() reads this size: 40 px plus a 6 px margin takes 46 px from the input.
        setFixedSize(40, 40);
        m_swap = new AnimatedValue(this, 180, Curve::linear(), 1.0);
        refresh();
    }

    // Call this after the revealed flag has flipped, because the tooltip and the painted icon both
    // read it from the field.
    void refresh()
    {
        setToolTip(m_field->isRevealed() ? QStringLiteral("مخفی کردن رمز") : QStringLiteral("نمایش رمز"));
        // The jump back to 0 restarts the pop; from a resting value of 1 there would be nothing
        // left to animate.
        m_swap->jumpTo(0);
        m_swap->animateTo(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = m_swap->value();
        // Moving the origin to the centre and back makes the icon grow from its middle instead of
        // the top left corner.
        p.translate(rect().center());
        p.scale(s, s);
        p.translate(-rect().center());
        Icons::paint(p, QRectF(rect()), m_field->isRevealed() ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                     kIcon, pal->textMuted);
    }

private:
    AppField *m_field;
    AnimatedValue *m_swap;
};

} // namespace

// The box: fill, border and glow from the field's look, the leading icon,
// and the input with the reveal button inside.
class AppFieldBox : public QWidget
{
public:
    explicit AppFieldBox(AppField *field) : QWidget(field), m_field(field) {}

protected:
    void enterEvent(QEnterEvent *) override
    {
        // Hover is tracked on the box, so the pointer resting on the label does not light the
        // field.
        m_field->m_hovered = true;
        m_field->updateLook();
    }
    void leaveEvent(QEvent *) override
    {
        m_field->m_hovered = false;
        m_field->updateLook();
    }
    // Presses on the icon or the margins land here, outside the input, and are turned into focus
    // for it.
    void mousePressEvent(QMouseEvent *) override { m_field->m_input->setFocus(Qt::MouseFocusReason); }

    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        const qreal f = std::clamp(m_field->m_focus->value(), 0.0, 1.0);
        const qreal h = std::clamp(m_field->m_hover->value(), 0.0, 1.0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Border: rest -> hovered (accent 35 %) -> focused (accent, 1.6 px).
        const QColor rest = PaletteColor::lerp(pal->border, PaletteColor::withOpacity(pal->accent, 0.35), h);
        const QColor border = PaletteColor::lerp(rest, pal->accent, f);
        const qreal width = 1 + 0.6 * f;
        // Half the pen width is taken off each side so the stroke stays inside the widget. Fully
        // focused, the pen is 1.6 px, the inset 0.8 and the radius 15.2, which keeps the outer
        // edge at radius 16.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        p.setBrush(PaletteColor::lerp(pal->panel, pal->panelStrong, f));
        p.setPen(QPen(border, width));
        p.drawRoundedRect(box, kRadius - width / 2, kRadius - width / 2);

        // The icon 14 px from the start edge; its two colours cross-fade.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a 320 px box the icon starts at x = 286 when right to left (320 - 14 - 20), otherwise
        // at 14.
        const QRectF iconBox(rtl ? this->width() - kIconInset - kIcon : kIconInset, 0, kIcon, height());
        Icons::paint(p, iconBox, m_field->m_icon, kIcon, PaletteColor::lerp(pal->textMuted, pal->accent, f));
    }

private:
    AppField *m_field;
};

AppField::AppField(const QString &label, TextController *controller, const QString &icon, QWidget *parent)
    : QWidget(parent), m_label(label), m_icon(icon)
{
    m_focus = new AnimatedValue(this, 200, Curve::easeOutCubic(), 0.0);
    m_hover = new AnimatedValue(this, 200, Curve::easeOutCubic(), 0.0);
    m_labelFocus = new AnimatedValue(this, 180, Curve::linear(), 0.0);
    auto *box = new AppFieldBox(this);
    m_box = box;
    // The focus glow of the box, which may reach past the field's edges.
    m_glow = new OuterShadow(this, kRadius, [this] { return m_glowShadows; });
    m_glow->setOutsideOnly(false);
    // The glow depends on the focus value as much as the box does, so each step refreshes both;
    // hover below touches only the box.
    connect(m_focus, &AnimatedValue::valueChanged, this, [this, box] {
        refreshGlow();
        box->update();
    });
    connect(m_hover, &AnimatedValue::valueChanged, box, qOverload<>(&QWidget::update));

    m_input = new KitLineEdit(m_box);
    m_input->setTextStyle(appTextStyle(15).withHeight(1.2));
    m_input->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute pins the text to the left edge, where plain AlignLeft is mirrored in a
    // right-to-left layout.
    m_input->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_input->setTextMargins(14, 0, 14, 0);
    m_input->bind(controller);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        // Qt does not support exceptions passing through its signal delivery, so whatever the
        // submit callback throws ends here. Focus moves on before the callback runs, which lets
        // the callback choose another focus target.
        try {
            if (m_action == InputAction::next)
                focusNextChild();
            if (m_submit)
                m_submit(m_input->text());
        } catch (...) {
        }
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Comes last because it reads the input, the animated values and the glow created above.
    updateLook();
}

// The button exists just while the field is obscured; a repeated call with the same value keeps
// the present one. The revealed flag is left alone, so it still applies if the field is obscured
// again.
void AppField::setObscure(bool obscure)
{
    m_obscure = obscure;
    if (m_obscure && !m_reveal) {
        m_reveal = new RevealButton(this, m_box);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_reveal->show();
    } else if (!m_obscure && m_reveal) {
        delete m_reveal;
        m_reveal = nullptr;
    }
    applyEcho();
    // The input's width depends on whether m_reveal is set, so this follows the change above.
    layoutBox();
}

void AppField::setInputHints(Qt::InputMethodHints hints)
{
    m_input->setInputMethodHints(hints);
}

void AppField::setOnSubmit(std::function<void(const QString &)> submit)
{
    m_submit = std::move(submit);
}

void AppField::setAutofocus(bool autofocus)
{
    m_autofocus = autofocus;
}

void AppField::setInputAction(InputAction action)
{
    m_action = action;
}

bool AppField::hasInputFocus() const
{
    return m_input->hasFocus();
}

void AppField::toggleReveal()
{
    m_revealed = !m_revealed;
    applyEcho();
    // The cast holds because setObscure() stores nothing but a RevealButton in m_reveal.
    if (m_reveal)
        static_cast<RevealButton *>(m_reveal)->refresh();
}

void AppField::applyEcho()
{
    const bool hidden = m_obscure && !m_revealed;
    m_input->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // Starting from the current hints keeps the others, such as a digits-only hint, while these
    // two flags are switched.
    Qt::InputMethodHints hints = m_input->inputMethodHints();
    hints.setFlag(Qt::ImhSensitiveData, hidden);
    hints.setFlag(Qt::ImhNoPredictiveText, hidden);
    m_input->setInputMethodHints(hints);
}

QSize AppField::sizeHint() const
{
    // The height has to agree with layoutBox(), since the fixed vertical policy makes it the
    // field's real height.
    return QSize(320, labelHeight() + kLabelGap + kBoxHeight);
}

QSize AppField::minimumSizeHint() const
{
    return QSize(120, labelHeight() + kLabelGap + kBoxHeight);
}

void AppField::resizeEvent(QResizeEvent *)
{
    // Layout goes first: the glow is fitted to the box's new geometry.
    layoutBox();
    refreshGlow();
}

void AppField::showEvent(QShowEvent *)
{
    // The done flag limits this to the first show, so hiding and showing the field again does not
    // grab the focus.
    if (m_autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

void AppField::layoutBox()
{
    const int top = labelHeight() + kLabelGap;
    m_box->setGeometry(0, top, width(), kBoxHeight);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The input sits between the icon (start edge) and the reveal button (end edge).
    const int iconRoom = int(kIconInset + kIcon);
    const int revealRoom = m_reveal ? 6 + m_reveal->width() : 0;
    const int left = rtl ? revealRoom : iconRoom;
    const int right = rtl ? iconRoom : revealRoom;
    // With a reveal button in a 320 px field the input gets 320 - 34 - 46 = 240 px. The lower
    // bound keeps the width from going negative in a very narrow field.
    m_input->setGeometry(left, 0, std::max(0, width() - left - right), kBoxHeight);
    if (m_reveal) {
        const int x = rtl ? 6 : width() - 6 - m_reveal->width();
        m_reveal->move(x, (kBoxHeight - m_reveal->height()) / 2);
    }
}

AppField::~AppField()
{
    // Deleted here, while the shadow list its callback reads still exists. If the glow is already
    // gone, the QPointer is null and the delete does nothing.
    delete m_glow;
}

bool AppField::eventFilter(QObject *watched, QEvent *event)
{
    // Queued so that the look is worked out after the focus change has settled. The event itself
    // is only watched and still reaches the input.
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QMetaObject::invokeMethod(this, &AppField::updateLook, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Targets come from the current state, not from the event that led here, so several queued calls
// end in the same look.
void AppField::updateLook()
{
    const bool focused = m_input->hasFocus();
    m_focus->animateTo(focused ? 1 : 0);
    m_hover->animateTo(m_hovered ? 1 : 0);
    m_labelFocus->animateTo(focused ? 1 : 0);
    refreshGlow();
    update();
}

void AppField::refreshGlow()
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal f = std::clamp(m_focus->value(), 0.0, 1.0);
    BoxShadows shadows;
    // At rest the list stays empty and no glow is asked for; halfway through the focus animation
    // the opacity is 0.11.
    if (f > 0)
        shadows.append({PaletteColor::withOpacity(pal->accent, 0.22 * f), QPointF(0, 0), 22, -2});
    // Skips the refresh when neither the shadows nor the box geometry has changed.
    if (!m_glow || (shadows == m_glowShadows && m_glow->box() == QRectF(m_box->geometry())))
        return;
    m_glowShadows = shadows;
    m_glow->setBox(QRectF(m_box->geometry()));
    m_glow->refresh();
}

void AppField::changeEvent(QEvent *event)
{
    // The accent colour is stored inside the shadow list, so a new palette needs a rebuild; the
    // paint methods look the palette up each time.
    if (event->type() == QEvent::PaletteChange)
        refreshGlow();
    QWidget::changeEvent(event);
}

void AppField::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The label has its own linear value, so its colour runs on a different timing from the
    // border.
    const QColor color = PaletteColor::lerp(pal->textMuted, pal->accent, std::clamp(m_labelFocus->value(), 0.0, 1.0));
    KitText::Options opt;
    opt.align = Qt::AlignLeading | Qt::AlignVCenter;
    KitText::paint(p, QRectF(0, 0, width(), labelHeight()), m_label, labelStyle(), color, opt);
}
