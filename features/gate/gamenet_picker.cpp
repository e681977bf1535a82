/*
 * Lists the account's gamenets as tiles and passes the chosen one to the gate. Changes of the gate
 * or the session lead to refresh, which updates the texts and the error box each time but rebuilds
 * the tiles only when their data differ from the last snapshot. Retry starts the gate again; the
 * new list or error arrives through the same refresh.
 */
#include "features/gate/gamenet_picker.h"

#include "core/brax_app.h"
#include "core/endpoints.h"
#include "core/gamenet_gate.h"
#include "core/image_fetcher.h"
#include "core/safe_call.h"
#include "core/session.h"
#include "features/gate/gamenet_tile.h"
#include "features/gate/gate_column.h"
#include "features/gate/gate_frame.h"
#include "ui/buttons/ghost_button.h"
#include "ui/buttons/primary_button.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/desktop_open.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

GamenetPicker::GamenetPicker(BraxApp &app, QWidget *parent)
    : QWidget(parent), m_app(app), m_fetcher(new ImageFetcher(this))
{
    setObjectName(QStringLiteral("gamenet-picker"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new TextView(QStringLiteral("کدام گیمنت را مدیریت میکنی؟"),
                               appTextStyle(22).withWeight(900).withHeight(1.5), &LauncherPalette::text);
    title->setWrap(true);
    column->addWidget(title);
    column->addSpacing(6);
    m_intro = new TextView(QString(), TextRole::body().withHeight(1.8), &LauncherPalette::textMuted);
    m_intro->setObjectName(QStringLiteral("picker-intro"));
    m_intro->setWrap(true);
    column->addWidget(m_intro);
    column->addSpacing(18);

    // Why the list is missing, with a retry of the gate's start.
    m_errorBox = new QWidget;
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(0, 0, 0, 18);
    errorColumn->setSpacing(12);
    m_error = new TextView(QString(), TextRole::formError(), &LauncherPalette::danger);
    m_error->setObjectName(QStringLiteral("picker-error"));
    m_error->setWrap(true);
    m_error->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    errorColumn->addWidget(m_error);
    // The button goes through retry rather than straight to the gate, so that repeated clicks are
    // filtered.
    m_retry = new PrimaryButton(QStringLiteral("تلاش دوباره"), [this] { retry(); });
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setIcon(QStringLiteral("refresh"));
    errorColumn->addWidget(m_retry);
    column->addWidget(m_errorBox);

    m_tiles = new QVBoxLayout;
    m_tiles->setSpacing(12);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_tiles);
    column->addSpacing(18);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_register = new GhostButton(QStringLiteral("ثبت گیمنت تازه"), [] {
        DesktopOpen::openExternalUrl(siteBaseUrl() + QStringLiteral("/gamenets/new"));
    });
    m_register->setObjectName(QStringLiteral("register"));
    m_register->setIcon(QStringLiteral("add_business"));
    row->addWidget(m_register, 1);
    m_logout = GateColumn::logoutButton(app);
    row->addWidget(m_logout);
    column->addLayout(row);

    m_frame = GateFrame::fill(this, app, content, 640);

    connect(&app.gate(), &GamenetGate::changed, this, [this] { callSafely("GamenetPicker", [this] { refresh(); }); });
    connect(&app.session(), &Session::changed, this, [this] { callSafely("GamenetPicker", [this] { refresh(); }); });
    // The signals only report later changes, so the state that already exists is filled in here.
    refresh();
}

QString GamenetPicker::introFor(const QString &displayName)
{
    return QStringLiteral("اینها گیمنتهای ثبتشدهٔ حساب ") + displayName + QStringLiteral(" در تاورین هستند.");
}

// Reads the tiles back from the layout, so their order is the order on screen. An item without a
// widget, or with another kind of widget, is skipped by the cast.
std::vector<GamenetTile *> GamenetPicker::tiles() const
{
    std::vector<GamenetTile *> out;
    for (int i = 0; i < m_tiles->count(); ++i) {
        if (auto *tile = qobject_cast<GamenetTile *>(m_tiles->itemAt(i)->widget()))
            out.push_back(tile);
    }
    return out;
}

void GamenetPicker::retry()
{
    // One start at a time: further clicks are dropped until the callback clears the flag.
    if (m_retrying)
        return;
    m_retrying = true;
    m_retry->setBusy(true);
    m_app.gate().start(this, [this] {
        m_retrying = false;
        m_retry->setBusy(false);
    });
}

void GamenetPicker::refresh()
{
    const GamenetGate &gate = m_app.gate();
    m_intro->setText(introFor(m_app.session().displayName()));
    const auto &error = gate.loadError();
    m_error->setText(error ? error->message : QString());
    // The box holds both the message and the retry button, so hiding it removes the two together
    // with their bottom margin.
    m_errorBox->setVisible(error.has_value());

    std::vector<Shown> shown;
    // Copies just what a tile displays, in the gate's order; a missing avatar equals an empty one.
    // A field newly shown on the tile must be added to Shown as well, or its changes will not
    // reach the screen.
    for (const BraxGamenet &g : gate.gamenets())
        shown.push_back({g.id, g.name, g.city, g.avatarUrl.value_or(QString()), g.status});
    // If only the error or the name of the account changed, the tiles stay as they are and their
    // logos are not fetched again. The same gamenets in another order do count as a change.
    if (shown == m_shown)
        return;
    m_shown = shown;
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        // Deferred deletion keeps the old tile alive until control is back in the event loop, so a
        // refresh set off by a tile's own click would not destroy it in the middle of its handler.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const BraxGamenet &g : gate.gamenets()) {
        // The gamenet is captured by value: the loop's reference points into the gate's list,
        // which may have changed by the time of the click.
        auto *tile = new GamenetTile(g, [this, g] { m_app.gate().select(g); }, m_fetcher);
        tile->setObjectName(QStringLiteral("tile-") + g.id);
        m_tiles->addWidget(tile);
    }
}
