/*
 * Explains that the local database did not open and offers one retry. The retry does not reopen
 * anything itself: it starts the gate again and leaves it to the gate's outcome whether this
 * screen is replaced or stays.
 */
#include "features/gate/db_error.h"

#include "core/brax_app.h"
#include "core/gamenet_gate.h"
#include "features/gate/gate_column.h"
#include "features/gate/gate_frame.h"
#include "ui/buttons/primary_button.h"

#include <QPointer>
#include <QVBoxLayout>

DbError::DbError(BraxApp &app, QWidget *parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("db-error"));
    auto *content = new QWidget;
    QVBoxLayout *column = GateColumn::newColumn(content);
    GateColumn::addIcon(column, QStringLiteral("storage"), &LauncherPalette::danger);
    GateColumn::addTitle(column, QStringLiteral("دیتابیس سالن باز نشد"));
    GateColumn::addText(column,
                        QStringLiteral("فایل دادههای محلی باز نمیشود. ممکن است فضای دیسک پر باشد یا برنامه به پوشهٔ "
                                       "داده دسترسی نداشته باشد. بعد از رفع مشکل «تلاش دوباره» را بزن؛ به دادههای "
                                       "قبلی دست نمیزنیم."));
    column->addSpacing(24);
    m_retry = new PrimaryButton(QStringLiteral("تلاش دوباره"));
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setIcon(QStringLiteral("refresh"));
    m_retry->setAction([this] {
        // Busy until the gate has decided again; a success replaces the screen.
        m_retry->setBusy(true);
        // A successful start can replace this screen before the callback runs. The callback
        // therefore holds only a guarded pointer to the button and skips the reset when the button
        // is gone.
        QPointer<PrimaryButton> button(m_retry);
        m_app.gate().start(this, [button] {
            if (button)
                button->setBusy(false);
        });
    });
    column->addWidget(m_retry);

    m_frame = GateFrame::fill(this, app, content, 560);
}
