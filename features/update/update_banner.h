#pragma once

#include "core/updater.h"
#include "ui/motion/motion_driver.h"

#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <memory>

class UpdateCard;

class QWidget;

// The floating update card at the bottom-left corner of the host (20 px from
// the left and bottom edges), over everything else there. It shows while the
// updater knows a newer version that the operator has not put off and there
// is something to say (available, downloading, ready, installing, error); it
// comes and goes in 450 ms. The card is a child of the host, so its shadow
// and its motion are not cut short; the banner belongs to the host too.
class UpdateBanner : public QObject
{
    Q_OBJECT

public:
    static constexpr int motionMs = 450;
    static constexpr int margin = 20;

    // Without an update action the card's button calls Updater::updateNow.
    UpdateBanner(Updater &updater, std::function<void()> updateAction, QWidget *host);
    ~UpdateBanner() override;

    // Whether the updater's state is worth a card.
    static bool wanted(const Updater &updater);
    // Where the card is headed: true while coming or shown.
    bool isShowing() const { return m_showing; }
    UpdateCard *card() const { return m_card; }
    QVariantAnimation *animation() { return &m_anim; }
    // How the card is moved and faded now.
    const MotionDriver &motion() const { return *m_motion; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onUpdater();
    void place();
    void step(double t);

    QPointer<Updater> m_updater;
    QWidget *m_host;
    UpdateCard *m_card;
    std::unique_ptr<MotionDriver> m_motion;
    QVariantAnimation m_anim;
    bool m_showing = false;
    // Where the card stands on its path, 0 (away) .. 1 (in place).
    double m_at = 0;
    double m_from = 0;
};
