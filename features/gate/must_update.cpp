/*
 * Shows the update card and mirrors the updater's state on it. The button runs act, which asks the
 * updater to check or to update; the updater's changed signal then leads to refresh, which redraws
 * progress bar, button and error. The screen keeps no update state of its own. The updater may be
 * null, and each use allows for that.
 */
#include "features/gate/must_update.h"

#include "core/brax_app.h"
#include "core/digits.h"
#include "core/safe_call.h"
#include "core/updater.h"
#include "features/gate/gate_column.h"
#include "features/gate/gate_frame.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/motion/progress_line.h"

#include <QVBoxLayout>

MustUpdate::MustUpdate(BraxApp &app, QWidget *parent) : QWidget(parent), m_app(app), m_updater(app.updater())
{
    setObjectName(QStringLiteral("must-update"));
    auto *content = new QWidget;
    QVBoxLayout *column = GateColumn::newColumn(content);
    GateColumn::addIcon(column, QStringLiteral("system_update"), &LauncherPalette::accent);
    GateColumn::addTitle(column, QStringLiteral("این نسخه دیگر پشتیبانی نمیشود"));
    GateColumn::addText(column, QStringLiteral("برای ادامه، برنامه را به آخرین نسخه بهروز کن.") + QLatin1Char(' ') +
                                    QStringLiteral("دادههایت دستنخورده میماند."));
    column->addSpacing(24);
    m_progress = new ProgressLine(8, 250);
    m_progress->setObjectName(QStringLiteral("progress"));
    column->addWidget(m_progress);
    column->addSpacing(16);
    // Built without a label, since refresh picks it by whether a manifest is known.
    m_button = new PrimaryButton(QString());
    m_button->setObjectName(QStringLiteral("update"));
    m_button->setIcon(QStringLiteral("download"));
    m_button->setAction([this] { act(); });
    column->addWidget(m_button);
    column->addSpacing(10);
    m_error = new TextView(QString(), TextRole::caption().withHeight(1.6), &LauncherPalette::danger);
    m_error->setObjectName(QStringLiteral("update-error"));
    m_error->setWrap(true);
    m_error->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(m_error);

    m_frame = GateFrame::fill(this, app, content, 560);
    // Connected after the widgets exist, because refresh writes to them. With this as context the
    // connection ends with the screen.
    if (m_updater)
        connect(m_updater, &Updater::changed, this, [this] { callSafely("MustUpdate", [this] { refresh(); }); });
    refresh();
}

// An empty code and "uptodate" give an empty string, which makes refresh hide the line. Other
// codes appear in brackets inside the message.
QString MustUpdate::errorText(const QString &code)
{
    if (code.isEmpty() || code == QLatin1String("uptodate"))
        return QString();
    return faDigits(QStringLiteral("بهروزرسانی انجام نشد (") + code + QStringLiteral(")؛ دوباره تلاش کن."));
}

// Takes up to two presses: without a manifest the first one checks, and once a manifest is there
// the next one updates. refresh chooses the label by the same test, so the two must change
// together.
void MustUpdate::act()
{
    if (!m_updater)
        return;
    if (m_updater->manifest())
        m_updater->updateNow(this);
    else
        m_updater->check(true, this);
}

void MustUpdate::refresh()
{
    const Updater *u = m_updater;
    // Without an updater the card counts as idle: no progress bar, no busy button, no error.
    const UpdateStatus status = u ? u->status() : UpdateStatus::idle;
    m_progress->setVisible(status == UpdateStatus::downloading);
    if (u)
        m_progress->setValue(u->progress());
    m_button->setLabel(u && u->manifest() ? QStringLiteral("بهروزرسانی و راهاندازی دوباره")
                                          : QStringLiteral("بررسی نسخهٔ جدید"));
    // Busy during the install too, when the progress bar is already hidden.
    m_button->setBusy(status == UpdateStatus::downloading || status == UpdateStatus::installing);
    const QString error = errorText(u ? u->lastError() : QString());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}
