/*
 * Shows the head of the current page and follows the gate's offline state. setPage swaps icon and
 * label in place from the page table; the pill does not depend on the page and is refreshed by
 * signals from the app and the gate.
 */
#include "features/shell/top_bar.h"

#include "core/brax_app.h"
#include "core/gamenet_gate.h"
#include "features/common/pill.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>

TopBar::TopBar(Page page, BraxApp &app, QWidget *parent) : QWidget(parent), m_page(page), m_app(app)
{
    setObjectName(QStringLiteral("top-bar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_icon = new IconView(pageEntry(page).icon, 26, &LauncherPalette::accent, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    m_label = new TextView(pageEntry(page).label, TextRole::screenTitle(),
                           &LauncherPalette::text, this);
    m_label->setObjectName(QStringLiteral("page-label"));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Created without a parent; adding it to the row, which is already installed on this widget,
    // makes the bar its owner.
    m_offline = new Pill(QStringLiteral("حالت آفلاین"), &LauncherPalette::warning, QStringLiteral("wifi_off"));
    m_offline->setObjectName(QStringLiteral("offline-pill"));
    row->addWidget(m_offline, 0, Qt::AlignVCenter);
    connect(&app, &BraxApp::changed, this, &TopBar::refreshOffline);
    // Both signals lead to one handler that reads the state afresh, so their order and repeats do
    // not matter.
    connect(&app.gate(), &GamenetGate::changed, this, &TopBar::refreshOffline);
    refreshOffline();
}

void TopBar::setPage(Page page)
{
    m_page = page;
    m_icon->setIcon(pageEntry(page).icon);
    m_label->setText(pageEntry(page).label);
}

void TopBar::refreshOffline()
{
    m_offline->setVisible(m_app.gate().offline());
}
