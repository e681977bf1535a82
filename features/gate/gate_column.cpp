/*
 * Builds the pieces of a start-up card and appends them to a column the caller owns. The column
 * from newColumn has no margins or spacing of its own, so the gaps come from the add functions: 16
 * px after the icon, 10 px after the title, none after the text. The order of the calls is
 * therefore the order on the card.
 */
#include "features/gate/gate_column.h"

#include "core/brax_app.h"
#include "ui/buttons/ghost_button.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QVBoxLayout>

QVBoxLayout *GateColumn::newColumn(QWidget *owner)
{
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void GateColumn::addIcon(QVBoxLayout *column, const QString &icon, QColor LauncherPalette::*role)
{
    // Made without a parent; the layout hands the view to the column's owner when it is added.
    auto *view = new IconView(icon, 54, role);
    view->setObjectName(QStringLiteral("gate-icon"));
    column->addWidget(view, 0, Qt::AlignHCenter);
    column->addSpacing(16);
}

void GateColumn::addTitle(QVBoxLayout *column, const QString &title, Qt::Alignment align)
{
    auto *view = new TextView(title, appTextStyle(21).withWeight(900).withHeight(1.5), &LauncherPalette::text);
    view->setObjectName(QStringLiteral("gate-title"));
    view->setDirection(Qt::RightToLeft);
    view->setWrap(true);
    view->setAlignment(align | Qt::AlignVCenter);
    column->addWidget(view);
    column->addSpacing(10);
}

void GateColumn::addText(QVBoxLayout *column, const QString &text, Qt::Alignment align)
{
    auto *view = new TextView(text, TextRole::body().withHeight(1.8), &LauncherPalette::textMuted);
    view->setObjectName(QStringLiteral("gate-text"));
    // Right to left also when the text begins with a Latin word.
    view->setDirection(Qt::RightToLeft);
    view->setWrap(true);
    view->setAlignment(align | Qt::AlignVCenter);
    column->addWidget(view);
}

GhostButton *GateColumn::logoutButton(BraxApp &app)
{
    // The action keeps a reference to app, so app must outlive the button. The button has no
    // parent until the caller places it.
    auto *button = new GhostButton(QStringLiteral("خروج از حساب"), [&app] { app.logout(); });
    button->setObjectName(QStringLiteral("logout"));
    button->setIcon(QStringLiteral("logout"));
    return button;
}
