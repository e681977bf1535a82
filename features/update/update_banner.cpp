/*
 * Slides and fades the update card in and out as the updater's state changes. Each change goes
 * through onUpdater, which refreshes and places the card and starts a run of the animation only
 * when the wish to show it flips. The run feeds step, which keeps the card's position in m_at,
 * where a reversed run picks up.
 */
#include "features/update/update_banner.h"

#include "features/update/update_card.h"
#include "ui/motion/curve.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

UpdateBanner::UpdateBanner(Updater &updater, std::function<void()> updateAction, QWidget *host)
    : QObject(host), m_updater(&updater), m_host(host)
{
    setObjectName(QStringLiteral("update-banner"));
    m_card = new UpdateCard(updater, std::move(updateAction), host);
    m_card->hide();
    m_motion = std::make_unique<MotionDriver>(m_card);
    m_anim.setDuration(motionMs);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { step(v.toDouble()); });
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        // Both directions run from 0 to 1, so m_showing tells whether the run that ended was a
        // leaving one.
        if (!m_showing)
            m_card->hide();
    });
    connect(&updater, &Updater::changed, this, &UpdateBanner::onUpdater);
    host->installEventFilter(this);
    // Takes up a state the updater reached before the signal was connected.
    onUpdater();
}

UpdateBanner::~UpdateBanner()
{
    m_anim.stop();
}

bool UpdateBanner::wanted(const Updater &updater)
{
    if (!updater.manifest() || updater.dismissed())
        return false;
    switch (updater.status()) {
    case UpdateStatus::available:
    case UpdateStatus::downloading:
    case UpdateStatus::ready:
    case UpdateStatus::installing:
    case UpdateStatus::error:
        return true;
    case UpdateStatus::idle:
    case UpdateStatus::checking:
        break;
    }
    return false;
}

void UpdateBanner::onUpdater()
{
    if (!m_updater)
        return;
    const bool want = wanted(*m_updater);
    // A leaving card keeps what it showed.
    if (want)
        m_card->refresh();
    place();
    if (want == m_showing)
        return;
    m_showing = want;
    // A run cut short turns back from where the card stands: dismissed at 0.6, it leaves from 0.6.
    m_from = m_at;
    if (want) {
        m_card->show();
        m_card->raise();
    }
    m_anim.stop();
    step(0);
    m_anim.start();
}

void UpdateBanner::step(double t)
{
    // Coming: ease-out-back (a slight overshoot); going: ease-in, back the same way.
    if (m_showing)
        m_at = m_from + (1 - m_from) * Curve::easeOutBack().transform(t);
    else
        m_at = m_from * (1 - Curve::easeIn().transform(t));
    const QSizeF size = m_card->size();
    const double away = 1 - m_at;
    // Fully away, a 340 by 160 card sits 51 px left of and 40 px below its place. The overshoot
    // takes m_at past 1, so the opacity is clamped while the offset is not.
    m_motion->apply(QPointF(-0.15 * size.width() * away, 0.25 * size.height() * away), std::clamp(m_at, 0.0, 1.0));
}

void UpdateBanner::place()
{
    const QSize size = m_card->sizeHint();
    m_card->setGeometry(QRect(QPoint(margin, m_host->height() - margin - size.height()), size));
}

bool UpdateBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}
