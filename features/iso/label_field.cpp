/*
 * Wraps a line edit and decides when its text counts as committed. Enter and the application-wide
 * event filter both lead to commit(), which compares the text with m_saved and calls onCommit only
 * when they differ. The filter commits at once or later, depending on where the press landed.
 */
#include "features/iso/label_field.h"

#include "core/safe_call.h"
#include "features/iso/iso_panel.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kHeight = 38;
constexpr int kPad = 10;

} // namespace

LabelField::LabelField(const QString &text, const QString &hint, std::function<void(const QString &)> onCommit,
                       QWidget *host, QWidget *parent)
    : QWidget(parent), m_saved(text), m_onCommit(std::move(onCommit)), m_host(host)
{
    setObjectName(QStringLiteral("labelField"));
    m_c = new KitLineEdit(this);
    m_c->setTextStyle(TextRole::label());
    m_c->setHint(hint, TextRole::body());
    m_c->setMaxLength(maxLength);
    m_c->setLayoutDirection(Qt::RightToLeft);
    m_c->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_c->setText(text);
    connect(m_c, &QLineEdit::returnPressed, this, [this] { callSafely("LabelField", [this] { commit(); }); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    // Installed on the application because a press on another widget never reaches this field, and
    // need not move the focus either.
    qApp->installEventFilter(this);
}

LabelField::~LabelField()
{
    qApp->removeEventFilter(this);
}

QString LabelField::text() const
{
    return m_c->text();
}

void LabelField::commit()
{
    const QString now = m_c->text();
    if (now == m_saved)
        return;
    // Stored before the callback runs, so a commit() made from inside it finds nothing new and
    // does not call it again.
    m_saved = now;
    if (m_onCommit) {
        // A local copy keeps the function alive if the callback destroys this field; for the same
        // reason no member is touched after the call.
        const auto onCommit = m_onCommit;
        callSafely("LabelField", onCommit, now);
    }
}

QSize LabelField::sizeHint() const
{
    return QSize(200, kHeight);
}

void LabelField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_c->setGeometry(rect().adjusted(kPad, 2, -kPad, -2));
}

void LabelField::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_c->hasFocus();
    p.setBrush(IsoPanel::tileFill(*pal));
    p.setPen(QPen(focused ? pal->accent : pal->border, focused ? 1.6 : 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8), 12, 12);
}

bool LabelField::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the application's events of every kind, so the cheap tests come first. The
    // widget test also makes the cast below valid, as windows receive presses too.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target == this || isAncestorOf(target) || m_c->text() == m_saved)
        return false;
    // If the host is already gone, m_host is null and the press takes the delayed path.
    if (m_host && (target == m_host || m_host->isAncestorOf(target))) {
        // Before the press acts: a tap on "delete" sees the new name stored.
        commit();
    } else {
        // Runs once control is back in the event loop. With this as context, the call is dropped
        // if the field is destroyed first. An ignored press that climbs through parents may queue
        // several commits, but only the first finds a change.
        QTimer::singleShot(0, this, [this] { callSafely("LabelField", [this] { commit(); }); });
    }
    // False lets the press go on to its target.
    return false;
}
