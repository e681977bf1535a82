/*
 * Shows a text fixed at construction; it depends on neither device nor width, so rebuild has
 * nothing to do.
 */
#include "features/dashboard/dash_note_tab.h"

#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

DashNoteTab::DashNoteTab(DeviceDashboardState &state, const QString &text, QWidget *parent)
    : DashTabBody(state, parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 40, 20, 40);
    m_text = new TextView(text, TextRole::body(), &LauncherPalette::textMuted, this);
    m_text->setWrap(true);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(m_text);
    // The stretch takes the spare height and keeps the text near the top.
    col->addStretch(1);
}

void DashNoteTab::rebuild(const Device &, int) {}

QString DashNoteTab::text() const
{
    return m_text->text();
}
