/*
 * Draws the box for the shortcut and hands the keys pressed in it to a callback. A tap asks for
 * the keyboard focus, and event then intercepts key events ahead of the base class. Gaining or
 * losing focus drives one animated value, which paintEvent turns into border colour and thickness.
 * The box never interprets keys itself; the owner answers through setText.
 */
#include "features/agents/hotkey_recorder.h"

#include "core/safe_call.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/motion/animated_value.h"

#include <QKeyEvent>
#include <QPainter>

HotkeyRecorder::HotkeyRecorder(std::function<void(QKeyEvent *)> onKey, QWidget *parent)
    : TapArea({}, parent), m_onKey(std::move(onKey)), m_focus(new AnimatedValue(this, focusMs))
{
    setObjectName(QStringLiteral("hotkeyRecorder"));
    setFocusPolicy(Qt::StrongFocus);
    setOnTap([this] { setFocus(Qt::MouseFocusReason); });
    setTapCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HotkeyRecorder::setText(const QString &text, bool bold)
{
    // Owners may call this on every state change; equal values cost no repaint.
    if (text == m_text && bold == m_bold)
        return;
    m_text = text;
    m_bold = bold;
    update();
}

qreal HotkeyRecorder::focusLook() const
{
    return m_focus->value();
}

QSize HotkeyRecorder::sizeHint() const
{
    return QSize(360, boxHeight);
}

QSize HotkeyRecorder::minimumSizeHint() const
{
    return QSize(160, boxHeight);
}

bool HotkeyRecorder::event(QEvent *event)
{
    // Keys are caught here and not in keyPressEvent, because QWidget::event uses Tab and Backtab
    // to move the focus before that handler would run. Accepting ShortcutOverride makes Qt deliver
    // the key as an ordinary press instead of triggering a shortcut.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key belongs to the recorder while it has the focus.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_onKey)
            callSafely("HotkeyRecorder", m_onKey, static_cast<QKeyEvent *>(event));
        event->accept();
        return true;
    default:
        return TapArea::event(event);
    }
}

void HotkeyRecorder::focusInEvent(QFocusEvent *event)
{
    TapArea::focusInEvent(event);
    m_focus->animateTo(1);
    emit focusChanged(true);
}

void HotkeyRecorder::focusOutEvent(QFocusEvent *event)
{
    TapArea::focusOutEvent(event);
    m_focus->animateTo(0);
    emit focusChanged(false);
}

void HotkeyRecorder::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    const qreal f = m_focus->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows from 1 to 2 with the focus, and an inset of half of it keeps the outer edge
    // still. Halfway, at f = 0.5, the stroke is 1.5 and the inset 0.75.
    const qreal stroke = 1 + f;
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setBrush(pal->panel);
    p.setPen(QPen(PaletteColor::lerp(pal->border, pal->accent, f), stroke));
    p.drawRoundedRect(box, 14, 14);
    KitText::Options opt;
    // A combination reads left to right; the Persian prompts keep theirs.
    opt.direction = m_bold ? Qt::LeftToRight : Qt::RightToLeft;
    opt.align = Qt::AlignHCenter | Qt::AlignVCenter;
    const AppTextStyle style = m_bold ? TextRole::figure().withSize(16) : TextRole::bodyLarge();
    KitText::paint(p, QRectF(rect()).adjusted(14, 0, -14, 0), m_text, style, m_bold ? pal->text : pal->textMuted,
                   opt);
}
