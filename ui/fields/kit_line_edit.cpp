/*
 * Extends QLineEdit with its own caret and hint, painted over the native drawing, and with a
 * two-way link to a text controller. Edits go to the controller through textChanged, and
 * controller changes come back through setText(); m_syncing marks a transfer in progress so that
 * one does not set off the other. A timer flips the caret, and restartBlink() makes it visible
 * again after typing, cursor moves and focus.
 */
#include "ui/fields/kit_line_edit.h"

#include "ui/kit/kit_text.h"
#include "ui/kit/palette_scope.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>

namespace {

// No native caret (the kit paints its own) and "•" for hidden text.
class LineStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style serves all these edits. QWidget::setStyle() does not take ownership, so the
// application object owns it, and the QPointer allows a new one to be made if it has been
// destroyed.
QStyle *lineStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new LineStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

KitLineEdit::KitLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setStyle(lineStyle());
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on and off cycle, so 1000 ms gives a 500 ms interval. Zero or
    // less falls back to 530.
    m_blink.setInterval(flash > 0 ? flash / 2 : 530);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, &KitLineEdit::restartBlink);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        restartBlink();
        if (m_controller && !m_syncing) {
            m_syncing = true;
            m_controller->setText(text);
            m_syncing = false;
        }
    });
}

void KitLineEdit::setTextStyle(const AppTextStyle &style)
{
    setFont(style.font());
}

void KitLineEdit::setCaretWidth(qreal width)
{
    m_caretWidth = width;
    update();
}

void KitLineEdit::setHint(const QString &hint, const AppTextStyle &style)
{
    m_hint = hint;
    m_hintStyle = style;
    update();
}

void KitLineEdit::bind(TextController *controller)
{
    // Without this the former controller would go on writing into the edit.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (!m_controller)
        return;
    // On binding, the controller's text wins over what the edit holds.
    if (text() != m_controller->text()) {
        m_syncing = true;
        setText(m_controller->text());
        m_syncing = false;
    }
    connect(m_controller, &TextController::textChanged, this, [this](const QString &text) {
        // Skipping equal text also spares the cursor, which setText() would move to the end.
        if (m_syncing || text == this->text())
            return;
        m_syncing = true;
        setText(text);
        m_syncing = false;
    });
}

void KitLineEdit::restartBlink()
{
    m_caretOn = true;
    // Starting a running timer restarts its interval, so the caret stays solid while the user
    // types.
    if (hasFocus())
        m_blink.start();
    update();
}

void KitLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void KitLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_blink.stop();
    update();
}

void KitLineEdit::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the hint and caret end up on top of its text.
    QLineEdit::paintEvent(event);
    if (text().isEmpty() && !m_hint.isEmpty()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QMargins m = textMargins();
        KitText::Options opt;
        opt.direction = layoutDirection();
        opt.align = alignment();
        KitText::paint(p, QRectF(rect()).adjusted(m.left() + 2, 0, -m.right() - 2, 0), m_hint, m_hintStyle,
                       PaletteScope::of(this)->textMuted, opt);
    }
    if (!hasFocus() || !m_caretOn || hasSelectedText() || isReadOnly())
        return;
    const QRect r = cursorRect();
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    // The caret is centred on the cursor rectangle: with a centre of 50 and a width of 1.8 it
    // spans 49.6 to 51.4.
    const qreal x = r.center().x() + 0.5;
    const qreal y = r.center().y() - h / 2 + 0.5;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(x - m_caretWidth / 2, y, m_caretWidth, h), PaletteScope::of(this)->accent);
}
