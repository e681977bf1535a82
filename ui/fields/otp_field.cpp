/*
 * Shows a one-time code as a row of painted cells while a hidden line edit does the actual text
 * input. The edit's validator cleans the text, its textChanged signal reports the code, and
 * refreshCells() turns text and focus into cell states. The event filter holds back the edit's own
 * painting and mouse handling, so the cells are what the user sees and the cursor stays at the
 * end.
 */
#include "ui/fields/otp_field.h"

#include "core/digits.h"
#include "ui/fields/digit_filters.h"
#include "ui/fields/kit_line_edit.h"
#include "ui/fields/otp_cell.h"
#include "ui/glass/layer_effect.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

OtpField::OtpField(int length, QWidget *parent) : QWidget(parent), m_length(length)
{
    // The hidden input covers the whole field: a click anywhere focuses it.
    m_input = new KitLineEdit(this);
    m_input->setValidator(new LatinDigitsFormatter(m_length, m_input));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly);
    m_input->setLayoutDirection(Qt::LeftToRight);
    m_input->installEventFilter(this);
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    for (int i = 0; i < m_length; ++i)
        m_cells.push_back(new OtpCell(this));
    // The field paints its cells; their glow may reach past its edges.
    m_effect = new LayerEffect([this](QPainter &p) { paintCells(p); }, this);
    m_effect->setOverflow(QMarginsF(40, 40, 40, 40));
    setGraphicsEffect(m_effect);
    // Listeners hear of the change first, then of completion. refreshCells() runs last and reads
    // the edit afresh, so a listener that clears the code is reflected in the cells.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        try {
            emit changed(text);
            if (text.size() == m_length)
                emit completed(text);
        } catch (...) {
        }
        refreshCells();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshCells();
}

QString OtpField::text() const
{
    return m_input->text();
}

QSize OtpField::sizeHint() const
{
    return QSize(m_length * OtpCell::cellWidth + (m_length - 1) * 12, OtpCell::cellHeight);
}

void OtpField::resizeEvent(QResizeEvent *)
{
    m_input->setGeometry(rect());
}

QRectF OtpField::cellRect(int i) const
{
    // Left to right, equal space between the boxes, whatever the layout direction.
    const int n = m_length;
    // With 5 cells in 318 px the gap is (318 - 270) / 4 = 12, so cells start at 0, 66, 132 and so
    // on. A single cell is centred, which also avoids dividing by zero.
    const qreal gap = n > 1 ? qreal(width() - n * OtpCell::cellWidth) / (n - 1) : 0;
    const qreal x = n > 1 ? std::round(i * (OtpCell::cellWidth + gap)) : (width() - OtpCell::cellWidth) / 2.0;
    return QRectF(x, (height() - OtpCell::cellHeight) / 2.0, OtpCell::cellWidth, OtpCell::cellHeight);
}

void OtpField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCells(p);
}

void OtpField::paintCells(QPainter &p)
{
    for (int i = 0; i < m_length; ++i)
        m_cells[std::size_t(i)]->paint(p, cellRect(i));
}

void OtpField::showEvent(QShowEvent *)
{
    if (m_autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

bool OtpField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::Paint:
            // Consuming the event stops the edit from drawing its text and caret over the cells.
            return true;   // the cells show the text
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Take the focus; typing always goes to the end.
            m_input->setFocus(Qt::MouseFocusReason);
            m_input->end(false);
            return true;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Queued, so hasFocus() is read after the focus change is complete.
            QMetaObject::invokeMethod(this, &OtpField::refreshCells, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OtpField::refreshCells()
{
    const QString text = m_input->text();
    const int count = int(text.size());
    const bool focused = m_input->hasFocus();
    // With 2 of 5 digits typed, cell 2 is active, counting from 0; a full code keeps the last cell
    // active.
    const int active = count >= m_length ? m_length - 1 : count;
    for (int i = 0; i < m_length; ++i) {
        // Persian digits are for display alone; the edit and the signals keep the Latin ones.
        const QString digit = i < count ? faDigits(QString(text.at(i))) : QString();
        m_cells[std::size_t(i)]->setState(digit, focused && i == active, i < count);
    }
}
