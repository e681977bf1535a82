/*
 * Puts a device's session panel inside a titled card and centres that card at the top of the tab.
 */
#include "features/dashboard/session_tab.h"

#include "features/dashboard/dash_card.h"
#include "features/dashboard/device_dashboard_state.h"
#include "features/sessions/device_session_panel.h"

#include <QHBoxLayout>

namespace {

constexpr int kMaxWidth = 700;

} // namespace

SessionTab::SessionTab(DeviceDashboardState &state, QWidget *parent) : DashTabBody(state, parent)
{
    setObjectName(QStringLiteral("sessionTab"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 24);
    m_panel = new DeviceSessionPanel(state.floor(), state.deviceId(), true);
    m_panel->setAutoFillBackground(false);
    auto *card = new DashCard(QStringLiteral("timer"), QStringLiteral("مدیریت نشست و صورتحساب"), m_panel);
    card->setObjectName(QStringLiteral("sessionCard"));
    card->setMaximumWidth(kMaxWidth);
    outer->addStretch(1);
    // The stretch of 100 against 1 on each side gives the card nearly all the width until it
    // reaches its maximum; what is left then splits evenly between the sides.
    outer->addWidget(card, 100, Qt::AlignTop);
    outer->addStretch(1);
}

// Nothing to redo here: the panel got the floor and the device id when it was built.
void SessionTab::rebuild(const Device &, int) {}
