/*
 * Swaps the shell's pages by animating two still pictures instead of the live widgets. setPage()
 * takes both pictures, hides both widgets and starts the animation; step() turns its progress into
 * offsets and opacities for paintEvent(), and finish() shows the new widget and drops the old one.
 */
#include "features/shell/page_stack.h"

#include "ui/motion/curve.h"

#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

PageStack::PageStack(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page-area"));
    m_anim.setDuration(slideMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { step(v.toDouble()); });
    connect(&m_anim, &QVariantAnimation::finished, this, &PageStack::finish);
}

PageStack::~PageStack()
{
    // A stop does not emit finished, so finish() does not run; both layers are children and go
    // with the stack.
    m_anim.stop();
}

QPixmap PageStack::pictureOf(QWidget *page)
{
    page->setGeometry(rect());
    page->ensurePolished();
    // A page that was never shown has not been laid out yet, and its picture would show the
    // children unplaced.
    if (QLayout *layout = page->layout())
        layout->activate();
    return page->grab();
}

void PageStack::setPage(QWidget *page)
{
    // A change still running ends at once.
    if (isChanging()) {
        m_anim.stop();
        // Called by hand, because stopping an animation early does not emit finished.
        finish();
    }
    QWidget *layer = page;
    if (!page->property(bleedProperty).toBool()) {
        layer = new QWidget;
        layer->setObjectName(QStringLiteral("page-frame"));
        auto *frame = new QVBoxLayout(layer);
        frame->setContentsMargins(bleed, bleed, bleed, bleed);
        frame->addWidget(page);
    }
    QWidget *old = m_current;
    m_outgoingPage = m_page;
    m_page = page;
    m_current = layer;
    // From here on page means the layer, which is the frame for a page without the bleed property.
    page = layer;
    page->setParent(this);
    page->setGeometry(rect());
    if (!old || !isVisible() || size().isEmpty()) {
        m_outgoingPage = nullptr;
        page->show();
        if (old) {
            old->hide();
            old->deleteLater();
        }
        return;
    }
    m_outgoing = old;
    m_outPicture = pictureOf(old);
    old->hide();
    m_inPicture = pictureOf(page);
    page->hide();
    step(0);
    m_anim.start();
}

void PageStack::step(double t)
{
    const qreal shift = height() * slideShare;
    const double e = Curve::easeOutCubic().transform(t);
    // At a height of 800 the shift is 12 px; halfway, the old page is 6 px down at half opacity.
    m_look = {shift * (1 - e), e, shift * t, 1 - t};
    update();
}

void PageStack::finish()
{
    m_look = Look();
    m_inPicture = QPixmap();
    m_outPicture = QPixmap();
    if (m_current)
        m_current->show();
    if (QWidget *old = m_outgoing) {
        m_outgoing = nullptr;
        m_outgoingPage = nullptr;
        // Deferred to the event loop, as a handler of the old page may have led here.
        old->deleteLater();
    }
    update();
}

void PageStack::paintEvent(QPaintEvent *)
{
    if (!isChanging() && m_inPicture.isNull())
        return;
    QPainter p(this);
    if (!m_outPicture.isNull() && m_look.outOpacity > 0) {
        p.setOpacity(m_look.outOpacity);
        p.drawPixmap(QPointF(0, m_look.outShift), m_outPicture);
    }
    if (!m_inPicture.isNull() && m_look.inOpacity > 0) {
        p.setOpacity(m_look.inOpacity);
        p.drawPixmap(QPointF(0, m_look.inShift), m_inPicture);
    }
}

void PageStack::resizeEvent(QResizeEvent *)
{
    for (QWidget *page : {m_current.data(), m_outgoing.data()})
        if (page)
            page->setGeometry(rect());
}
