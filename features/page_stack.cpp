/*
 * Swaps the visible page with a short animation. setPage() installs the new page and starts the
 * timer, step() moves and fades both pages through their motion drivers, and finish() drops the
 * drivers and disposes of the old page.
 */
#include "features/page_stack.h"

#include "ui/curve.h"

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
    m_anim.stop();
    m_in.reset();
    m_out.reset();
}

void PageStack::setPage(QWidget *page)
{
    // A change still running ends at once.
    if (m_anim.state() == QAbstractAnimation::Running) {
        // stop() does not emit finished(), so finish() is called by hand to remove the earlier
        // outgoing page.
        m_anim.stop();
        finish();
    }
    const bool first = !m_current;
    m_outgoing = m_current;
    m_current = page;
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    page->raise();
    if (first) {
        m_outgoing = nullptr;
        return;
    }
    m_in = std::make_unique<MotionDriver>(page);
    m_out = m_outgoing ? std::make_unique<MotionDriver>(m_outgoing.data()) : nullptr;
    step(0);
    m_anim.start();
}

// With a height of 800 the shift is 12: at t = 0.5 the new page sits 1.5 below its place at
// opacity 0.875, the old one 6 below at 0.5.
void PageStack::step(double t)
{
    const qreal shift = height() * slideShare;
    if (m_in) {
        const double e = Curve::easeOutCubic().transform(t);
        m_in->apply(QPointF(0, shift * (1 - e)), e);
    }
    if (m_out)
        m_out->apply(QPointF(0, shift * t), 1 - t);
}

void PageStack::finish()
{
    if (m_in)
        m_in->apply(QPointF(), 1);
    m_in.reset();
    m_out.reset();
    if (m_outgoing) {
        QWidget *old = m_outgoing;
        m_outgoing = nullptr;
        old->hide();
        old->deleteLater();
    }
}

void PageStack::resizeEvent(QResizeEvent *)
{
    for (QWidget *page : {m_current.data(), m_outgoing.data()})
        if (page)
            page->setGeometry(rect());
}
