/*
 * Paints a rounded box and places a KitLineEdit inside it, which does the editing. The outer
 * widget keeps the icon, the height and the two callbacks, and passes the input's text and Enter
 * signals on to them through callSafely. The focus belongs to the input, so the outer widget
 * watches its focus events to repaint the outline and icon, and hands clicks on its own surface to
 * it.
 */
#include "features/common/editor_field.h"

#include "core/safe_call.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr qreal kPad = 14;
constexpr qreal kRadius = 14;
constexpr qreal kIcon = 20;
constexpr qreal kIconGap = 8;

AppTextStyle inputStyle()
{
    return appTextStyle(14.5).withWeight(500);
}

} // namespace

EditorField::EditorField(TextController *controller, const QString &hint, QWidget *parent) : QWidget(parent)
{
    m_input = new KitLineEdit(this);
    m_input->setTextStyle(inputStyle());
    m_input->setHint(hint, TextRole::bodyLarge());
    m_input->bind(controller);
    m_input->installEventFilter(this);
    setTextDirection(Qt::RightToLeft);
    // textChanged also fires when code sets the text, so m_onChanged hears of changes made through
    // the controller as well as typing.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_onChanged)
            callSafely("EditorField", m_onChanged, text);
    });
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmit) {
            // A copy is called, so that a handler may replace m_onSubmit without destroying the
            // function that is running.
            const std::function<void()> submit = m_onSubmit;
            callSafely("EditorField", submit);
        }
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
}

void EditorField::setIcon(const QString &icon)
{
    m_icon = icon;
    layoutInput();
    update();
}

void EditorField::setTextDirection(Qt::LayoutDirection direction)
{
    m_input->setLayoutDirection(direction);
    // AlignAbsolute stops Qt from mirroring the alignment: without it, AlignRight in a
    // right-to-left input would put the text on the left.
    m_input->setAlignment((direction == Qt::LeftToRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute |
                          Qt::AlignVCenter);
}

void EditorField::setInputHints(Qt::InputMethodHints hints)
{
    m_input->setInputMethodHints(hints);
}

void EditorField::setMaxLength(int length)
{
    // 32767 is QLineEdit's own default limit, so zero or a negative length restores it.
    m_input->setMaxLength(length > 0 ? length : 32767);
}

void EditorField::setFieldHeight(int height)
{
    m_height = height;
    updateGeometry();
}

void EditorField::setOnChanged(std::function<void(const QString &)> onChanged)
{
    m_onChanged = std::move(onChanged);
}

void EditorField::setOnSubmit(std::function<void()> onSubmit)
{
    m_onSubmit = std::move(onSubmit);
}

QSize EditorField::sizeHint() const
{
    return QSize(240, m_height);
}

QSize EditorField::minimumSizeHint() const
{
    return QSize(80, m_height);
}

// Takes the icon's 28 px (20 and a gap of 8) from the start edge. A field 240 px wide with an icon
// gives the input x 14 to 198 right to left, 42 to 226 left to right. The pixel left above and
// below keeps the input off the outline.
void EditorField::layoutInput()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal iconW = m_icon.isEmpty() ? 0 : kIcon + kIconGap;
    QRectF r = QRectF(rect()).adjusted(kPad, 1, -kPad, -1);
    r = rtl ? r.adjusted(0, 0, -iconW, 0) : r.adjusted(iconW, 0, 0, 0);
    m_input->setGeometry(r.toRect());
}

void EditorField::resizeEvent(QResizeEvent *)
{
    layoutInput();
}

bool EditorField::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed; it goes on to the input, which still handles its own focus.
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void EditorField::mousePressEvent(QMouseEvent *)
{
    m_input->setFocus(Qt::MouseFocusReason);
}

void EditorField::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_input->hasFocus();
    const qreal w = focused ? 1.6 : 1.0;
    p.setBrush(pal->panel);
    p.setPen(QPen(focused ? pal->accent : pal->border, w));
    // A pen is centred on its path, so the box is inset by half the pen's width to keep the
    // outline inside the widget. The radius shrinks by the same amount: with focus 13.2 + 0.8
    // keeps the outer corner at 14.
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius - w / 2, kRadius - w / 2);
    if (!m_icon.isEmpty()) {
        // Must use the same side and padding as layoutInput, or the icon would lie under the text.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF iconBox(rtl ? width() - kPad - kIcon : kPad, 0, kIcon, height());
        Icons::paint(p, iconBox, m_icon, kIcon, focused ? pal->accent : pal->textMuted);
    }
}

EditorField *editorField(TextController *controller, const QString &hint, QWidget *parent)
{
    return new EditorField(controller, hint, parent);
}
