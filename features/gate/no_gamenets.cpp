/*
 * Builds the page for an account without a gamenet and keeps its text in step with the session.
 * The constructor stacks icon, title, text and buttons in one column and hands it to a GateFrame;
 * after that, Session::changed runs refresh(), which writes the current display name into the
 * text. The buttons open the site, start the gate again or log out.
 */
#include "features/gate/no_gamenets.h"

#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/gamenet_gate.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "features/gate/gate_column.h"
#include "features/gate/gate_frame.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/desktop_open.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

NoGamenets::NoGamenets(BraxApp &app, QWidget *parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("no-gamenets"));
    auto *content = new QWidget;
    QVBoxLayout *column = GateColumn::newColumn(content);
    GateColumn::addIcon(column, QStringLiteral("add_business"), &LauncherPalette::accent);
    GateColumn::addTitle(column, QStringLiteral("اول گیمنتت را در تاورین ثبت کن"));
    GateColumn::addText(column, textFor(app.session().displayName()));
    // refresh() writes through this pointer, so the name looked up here has to match the object
    // name of the label that addText() put in the column; findChild() gives null when nothing
    // matches.
    m_text = content->findChild<TextView *>(QStringLiteral("gate-text"));
    column->addSpacing(24);

    m_register = new PrimaryButton(QStringLiteral("ثبت گیمنت در سایت"));
    m_register->setObjectName(QStringLiteral("register"));
    m_register->setIcon(QStringLiteral("open_in_new"));
    m_register->setAction([] { DesktopOpen::openExternalUrl(siteBaseUrl() + QStringLiteral("/gamenets/new")); });
    column->addWidget(m_register);
    column->addSpacing(12);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_recheck = new GhostButton(QStringLiteral("دوباره بررسی"), [this] { m_app.gate().start(); });
    m_recheck->setObjectName(QStringLiteral("recheck"));
    m_recheck->setIcon(QStringLiteral("refresh"));
    row->addWidget(m_recheck, 1);
    m_logout = GateColumn::logoutButton(app);
    row->addWidget(m_logout);
    column->addLayout(row);

    m_frame = GateFrame::fill(this, app, content, 560);
    // With this widget as the context, Qt drops the connection when the page is destroyed, so the
    // captured pointer is not used after that.
    connect(&app.session(), &Session::changed, this, [this] { callSafely("NoGamenets", [this] { refresh(); }); });
}

QString NoGamenets::textFor(const QString &displayName)
{
    return QStringLiteral("Brax فقط برای گیمنتی کار میکند که با همین حساب (") + displayName +
           QStringLiteral(") در سایت تاورین ثبت شده باشد. ثبتش چند دقیقه طول میکشد؛ بعد از ثبت، همینجا «دوباره "
                          "بررسی» را بزن.");
}

void NoGamenets::refresh()
{
    m_text->setText(textFor(m_app.session().displayName()));
}
