/*
 * Draws a game's name and a small close button on a rounded panel, and hands the button the
 * callback given at construction. The chip removes nothing itself, and its colours are looked up
 * in the palette at each paint.
 */
#include "features/dashboard/game_chip.h"

#include "ui/buttons/icon_button.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"

#include <QHBoxLayout>
#include <QPainter>

GameChip::GameChip(const QString &name, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_name(name)
{
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(4);
    auto *label = new TextView(name, TextRole::chipLabel(), &LauncherPalette::text, this);
    label->setMaximumWidth(220);
    row->addWidget(label);
    m_delete = new IconButton(QStringLiteral("close"), &LauncherPalette::textMuted, QStringLiteral("حذف از فهرست"),
                              std::move(onDelete), 28, this);
    m_delete->setObjectName(QStringLiteral("deleteGame"));
    row->addWidget(m_delete);
}

void GameChip::paintEvent(QPaintEvent *)
{
    const LauncherPalette &pal = *PaletteScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(pal.panel);
    p.setPen(QPen(pal.border, 1));
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it stays crisp and is
    // not clipped at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
