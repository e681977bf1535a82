#include "features/common/app_dialog.h"

#include "ui/buttons/tap_area.h"
#include "ui/glass/barrier_snapshot.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icons.h"
#include "ui/kit/kit_scroll.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMargin = 24;
constexpr int kPadH = 26;
constexpr int kPadV = 22;
constexpr int kHeaderGap = 12;
// The scroll bar's width and its distance from the panel's side.
constexpr int kBarWidth = 8;
constexpr int kBarInset = (kPadH - kBarWidth) / 2;
// The barrier's black: 60 % over the window.
constexpr int kBarrierAlpha = 153;

// The header's close button: a muted rounded cross, tooltip "بستن".
class CloseButton : public TapArea
{
public:
    CloseButton(AppDialog *dialog, QWidget *parent) : TapArea([dialog] { dialog->pop(); }, parent)
    {
        setFixedSize(40, 40);
        setToolTip(QStringLiteral("بستن"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PalettePtr pal = PaletteScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(PaletteColor::withOpacity(pal->textMuted, 0.08));
            p.drawEllipse(QRectF(rect()));
        }
        Icons::paint(p, QRectF(rect()), QStringLiteral("close"), 24, pal->textMuted);
    }
};

// The header icon in the accent colour.
class HeaderIcon : public QWidget
{
public:
    HeaderIcon(const QString &icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        Icons::paint(p, QRectF(rect()), m_icon, 24, PaletteScope::of(this)->accent);
    }

private:
    QString m_icon;
};

} // namespace

AppDialog::AppDialog(QWidget *window, const QString &title, const AppDialogOptions &options)
    : QWidget(window), m_options(options)
{
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);

    m_panel = new GlassPanel(this);
    m_panel->setRadius(28);
    m_panel->setStrong(true);
    m_panel->setBlur(26);
    // The sides and the bottom are padded inside: the header's row and the
    // subtitle here, the content by its own margins (setBody).
    m_panel->setPadding(QMargins(0, kPadV, 0, 0));

    m_header = new QWidget(m_panel);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(kPadH, 0, kPadH, 0);
    row->setSpacing(0);
    if (!options.icon.isEmpty()) {
        row->addWidget(new HeaderIcon(options.icon, m_header), 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    m_title = new TextView(title, appTextStyle(19).withWeight(900).withHeight(1.3), &LauncherPalette::text, m_header);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_close = new CloseButton(this, m_header);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    m_panel->contentLayout()->addWidget(m_header);

    if (!options.subtitle.isEmpty()) {
        m_subtitle = new TextView(options.subtitle, TextRole::bodySmall().withHeight(1.7), &LauncherPalette::textMuted,
                                  m_panel);
        m_subtitle->setWrap(true);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(kPadH, 0, kPadH, 0);
        line->addWidget(m_subtitle);
        m_panel->contentLayout()->addSpacing(2);
        m_panel->contentLayout()->addLayout(line);
        m_panel->contentLayout()->addSpacing(4);
    }
    m_panel->contentLayout()->addSpacing(kHeaderGap);

    m_scroll = newKitScrollArea(m_panel);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->installEventFilter(this);
    m_panel->contentLayout()->addWidget(m_scroll, 1);

    QScrollBar *own = m_scroll->verticalScrollBar();
    m_bar = new QScrollBar(Qt::Vertical, m_panel);
    m_bar->setObjectName(QStringLiteral("dialogScrollBar"));
    styleKitScrollBar(m_bar);
    m_bar->hide();
    m_bar->setSingleStep(own->singleStep());
    connect(own, &QScrollBar::rangeChanged, m_bar, [this](int min, int max) {
        m_bar->setRange(min, max);
        // The area sets its page step after its range: a page is its view.
        m_bar->setPageStep(m_scroll->viewport()->height());
        m_bar->setVisible(max > min);
        placeScrollBar();
    });
    connect(own, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);

    setGeometry(window->rect());
    place();
}

AppDialog::~AppDialog()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void AppDialog::setBody(QWidget *body)
{
    // The old content may be running the tap that brought the new one.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_body = body;
    // The content spans the panel's side and bottom padding and keeps it as
    // its margins, so what its children paint around themselves (a button's
    // glow) has room; content without a layout gets a frame that does so.
    const QMargins padding(kPadH, 0, kPadH, kPadV);
    if (body->layout()) {
        body->setContentsMargins(body->contentsMargins() + padding);
        m_content = body;
    } else {
        m_content = new QWidget;
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(padding);
        column->setSpacing(0);
        column->addWidget(body);
    }
    setKitScrollContent(m_scroll, m_content);
    body->setAutoFillBackground(false);
    body->installEventFilter(this);
    place();
}

void AppDialog::pop(const QVariant &value)
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    try {
        emit finished(value);
    } catch (...) {
    }
    deleteLater();
}

int AppDialog::contentHeight(int width) const
{
    // The content's height counts the bottom padding it keeps.
    int h = kPadV + m_header->sizeHint().height();
    if (m_subtitle)
        h += 2 + m_subtitle->heightForWidth(width - 2 * kPadH) + 4;
    h += kHeaderGap;
    if (m_content) {
        const int contentH = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : -1;
        h += contentH >= 0 ? contentH : m_content->sizeHint().height();
    } else {
        h += kPadV;
    }
    return h;
}

void AppDialog::place()
{
    const QWidget *window = parentWidget();
    if (!window)
        return;
    if (geometry() != window->rect())
        setGeometry(window->rect());
    const int maxW = std::max(0, window->width() - 2 * kMargin);
    const int w = std::min(int(std::floor(m_options.width)), maxW);
    const int maxH = std::max(0, window->height() - 2 * kMargin);
    const int h = std::min(contentHeight(w), maxH);
    m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

QImage AppDialog::backdropPicture() const
{
    return m_snapshot;
}

void AppDialog::refreshSnapshot()
{
    m_refreshDue = false;
    QImage image = barrierSnapshot(this, kBarrierAlpha);
    if (image.isNull())
        return;
    m_snapshot = image;
    ++m_version;
    update();
}

void AppDialog::refreshSnapshotSoon()
{
    if (m_refreshDue)
        return;
    m_refreshDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                refreshSnapshot();
            } catch (...) {
                // The picture stays as it was.
            }
        },
        Qt::QueuedConnection);
}

void AppDialog::setVisible(bool visible)
{
    if (!visible || isVisible() || m_closing || !m_snapshot.isNull()) {
        QWidget::setVisible(visible);
        return;
    }
    // The window's picture, taken before the dialog covers it, is painted as
    // the dialog's first frame, at once: the window below is not painted
    // again for it.
    try {
        refreshSnapshot();
    } catch (...) {
        // The first frame paints the window below as any other.
    }
    QWidget *top = window();
    const bool cover = !m_snapshot.isNull() && top->isVisible();
    setAttribute(Qt::WA_OpaquePaintEvent, cover);
    QWidget::setVisible(true);
    if (!cover)
        return;
    try {
        // Showing posted the repaints of the dialog and its children: they
        // are marked now and painted at once, while the dialog is opaque.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(top, &request);
    } catch (...) {
        // The event loop paints it, with the window below.
    }
    // From now on the barrier dims the window itself, so that what changes
    // below stays in view.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void AppDialog::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    if (!testAttribute(Qt::WA_OpaquePaintEvent)) {
        p.fillRect(rect(), QColor(0, 0, 0, kBarrierAlpha));
        return;
    }
    // The first frame covers every pixel with the window's dimmed picture.
    const QRectF picture(QPointF(0, 0), m_snapshot.deviceIndependentSize());
    p.drawImage(picture, m_snapshot);
    for (const QRect &r : QRegion(event->rect()) - picture.toAlignedRect()) {
        p.fillRect(r, PaletteScope::of(this)->background);
        p.fillRect(r, QColor(0, 0, 0, kBarrierAlpha));
    }
}

void AppDialog::mousePressEvent(QMouseEvent *event)
{
    // The second half of the double click that opened the dialog closes nothing.
    m_barrier.press(event, !m_panel->geometry().contains(event->position().toPoint()));
}

void AppDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_barrier.release(event, !m_panel->geometry().contains(event->position().toPoint())))
        pop();
}

void AppDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape closes as a tap outside does; it reaches here from any part of
    // the content that leaves it alone.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppDialog::placeScrollBar()
{
    const QRect area = m_scroll->geometry();
    const int x = layoutDirection() == Qt::RightToLeft ? kBarInset : m_panel->width() - kBarInset - kBarWidth;
    // It ends where the content's bottom padding begins.
    m_bar->setGeometry(x, area.top(), kBarWidth, std::max(0, area.height() - kPadV));
    m_bar->raise();
}

bool AppDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
        refreshSnapshotSoon();
    } else if (watched == m_body && event->type() == QEvent::LayoutRequest) {
        QMetaObject::invokeMethod(this, &AppDialog::place, Qt::QueuedConnection);
    } else if (watched == m_scroll && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeScrollBar();
    }
    return QWidget::eventFilter(watched, event);
}

void AppDialog::showEvent(QShowEvent *)
{
    raise();
    place();
    if (m_snapshot.isNull())
        refreshSnapshotSoon();
    // The dialog takes the focus from the page under it; a field of the
    // content that autofocuses takes it from there.
    if (!focusWidget() || !isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void AppDialog::focusInEvent(QFocusEvent *) {}

void AppDialog::focusOutEvent(QFocusEvent *) {}

bool AppDialog::focusNextPrevChild(bool next)
{
    // Tab stays inside the dialog.
    QWidget *start = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    QWidget *w = start;
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if ((w == this || isAncestorOf(w)) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}
