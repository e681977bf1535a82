/*
 * Wraps a frameless plain text editor in a painted rounded field and keeps its text equal to that
 * of a TextController. Edits run through onEdited(), which cuts the text and passes it on, while
 * changes from the controller are written into the editor. Both directions raise m_syncing while
 * they write, so neither answers its own change. The height comes from the number of laid-out
 * lines, kept between the two limits.
 */
#include "features/tv/tv_text_area.h"

#include "ui/fields/text_controller.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/kit_text.h"
#include "ui/kit/text_roles.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kRadius = 14;
constexpr int kPadX = 12;
constexpr int kPadY = 8;

} // namespace

TvTextArea::TvTextArea(TextController *controller, const QString &hint, int minLines, int maxLines, int maxLength,
                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_input(new QPlainTextEdit(this)), m_hint(hint), m_minLines(minLines),
      m_maxLines(maxLines), m_maxLength(maxLength)
{
    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setFont(TextRole::bodyLarge().font());
    m_input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_input->setTabChangesFocus(true);
    // The editor and its viewport stay transparent so that the panel, border and hint drawn by
    // paintEvent() show through.
    m_input->viewport()->setAutoFillBackground(false);
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QTextOption option = m_input->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // Without AlignAbsolute, Qt mirrors AlignRight in right-to-left text and the lines would stand
    // at the left.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_input->document()->setDefaultTextOption(option);
    m_input->setLayoutDirection(Qt::RightToLeft);
    // Set before the signals are connected, so the starting text is not sent back to the
    // controller.
    m_input->setPlainText(controller->text());
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        try {
            onEdited();
        } catch (...) {
        }
    });
    connect(controller, &TextController::textChanged, this, [this](const QString &text) {
        // Equal text is left alone because setPlainText() drops the undo history and moves the
        // cursor to the start.
        if (m_syncing || m_input->toPlainText() == text)
            return;
        m_syncing = true;
        m_input->setPlainText(text);
        m_syncing = false;
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TvTextArea::onEdited()
{
    if (m_syncing)
        return;
    QString text = m_input->toPlainText();
    if (m_maxLength > 0 && text.size() > m_maxLength) {
        qsizetype end = m_maxLength;
        // Keeps a surrogate pair whole. With a limit of 5, four letters and an emoji take 6 units;
        // unit 5 is the first half of the emoji, so the cut moves back to 4.
        if (text.at(end - 1).isHighSurrogate())
            --end;
        text = text.left(end);
        m_syncing = true;
        m_input->setPlainText(text);
        // setPlainText() leaves the cursor at the start, where further typing would go in before
        // the text.
        m_input->moveCursor(QTextCursor::End);
        m_syncing = false;
    }
    m_syncing = true;
    m_controller->setText(text);
    m_syncing = false;
    updateGeometry();
    update();
}

int TvTextArea::lineHeight() const
{
    return int(std::ceil(QFontMetricsF(m_input->font()).lineSpacing()));
}

int TvTextArea::heightForLines(int lines) const
{
    // For 3 lines of 20 pixels and a document margin of 4 this gives 60 + 16 + 8 = 84.
    return lines * lineHeight() + 2 * kPadY + 2 * int(m_input->document()->documentMargin());
}

QSize TvTextArea::sizeHint() const
{
    // The layout of a QPlainTextEdit reports its height in lines, wrapped ones included, not in
    // pixels, so it can be clamped directly. Beyond m_maxLines the editor scrolls. The minimum
    // must not exceed the maximum.
    const int lines = std::clamp(int(m_input->document()->size().height()), m_minLines, m_maxLines);
    return QSize(240, heightForLines(lines));
}

QSize TvTextArea::minimumSizeHint() const
{
    return QSize(80, heightForLines(m_minLines));
}

void TvTextArea::resizeEvent(QResizeEvent *)
{
    m_input->setGeometry(rect().adjusted(kPadX, kPadY / 2, -kPadX, -kPadY / 2));
    // A new width can wrap the text into a different number of lines, so the size hint is asked
    // for again once the editor has its new geometry.
    updateGeometry();
}

bool TvTextArea::eventFilter(QObject *watched, QEvent *event)
{
    // The focus belongs to the editor, so its focus events have to trigger the repaint of the
    // border drawn here. The event itself goes on as usual.
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void TvTextArea::paintEvent(QPaintEvent *)
{
    const PalettePtr pal = PaletteScope::of(this);
    // The input's texts follow the theme.
    QPalette colours = m_input->palette();
    // The editor's palette is touched only when a colour differs, not on each repaint.
    if (colours.color(QPalette::Text) != pal->text || colours.color(QPalette::PlaceholderText) != pal->textMuted) {
        colours.setColor(QPalette::Text, pal->text);
        colours.setColor(QPalette::PlaceholderText, pal->textMuted);
        m_input->setPalette(colours);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_input->hasFocus();
    const qreal w = focused ? 1.6 : 1.0;
    p.setBrush(pal->panel);
    p.setPen(QPen(focused ? pal->accent : pal->border, w));
    // A pen is centred on its path, so the path moves in by half the width. Focused, that is 0.8
    // with a radius of 13.2, which keeps the outer edge on the widget's border at radius 14.
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), kRadius - w / 2, kRadius - w / 2);
    // The hint, drawn here so it stands at the start like the text.
    if (m_input->document()->isEmpty() && !m_hint.isEmpty()) {
        const QRect area = m_input->geometry();
        const qreal margin = m_input->document()->documentMargin();
        KitText::Options options;
        options.direction = Qt::RightToLeft;
        options.align = Qt::AlignLeading | Qt::AlignTop;
        const AppTextStyle hint = TextRole::bodyLarge();
        KitText::paint(p, QRectF(area).adjusted(margin + 2, margin, -margin - 2, 0), m_hint, hint, pal->textMuted,
                       options);
    }
}
