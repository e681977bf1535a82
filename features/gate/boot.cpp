/*
 * Builds the splash once in the constructor and paints only the background itself. The logo, texts
 * and spinner are child widgets in one centred column, so the pulse can act on the logo alone
 * while the reveal acts on the whole column.
 */
#include "features/gate/boot.h"

#include "ui/brand/logo_mark.h"
#include "ui/kit/app_text_style.h"
#include "ui/kit/palette_scope.h"
#include "ui/kit/text_roles.h"
#include "ui/kit/text_view.h"
#include "ui/motion/pulse.h"
#include "ui/motion/reveal.h"
#include "ui/motion/spinner.h"

#include <QPainter>
#include <QVBoxLayout>

Boot::Boot(BraxApp &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boot"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("boot-column"));
    // Equal stretches above and below keep the column in the vertical middle at any height.
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_logo = new LogoMark(96, column);
    m_pulse = new Pulse(m_logo, 0.55);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto *name = new TextView(QStringLiteral("Tavrin Brax"), TextRole::screenTitle().withHeight(1.4),
                              &LauncherPalette::text, column);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The Latin name is fixed to left to right, whatever direction the surrounding interface has.
    name->setDirection(Qt::LeftToRight);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    auto *caption = new TextView(QStringLiteral("مدیریت هوشمند گیمنت"), TextRole::body(), &LauncherPalette::textMuted,
                                 column);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    m_spinner = new Spinner(26, 3, &LauncherPalette::accent, column);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_reveal = new Reveal(column);
}

void Boot::paintEvent(QPaintEvent *)
{
    // The palette is looked up on each paint, so a repaint picks up the one then in force.
    const PalettePtr pal = PaletteScope::of(this);
    QPainter p(this);
    // The gradient ends at the current height, so it is made anew to fit after a resize.
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, pal->background);
    fill.setColorAt(1, pal->surface);
    p.fillRect(rect(), fill);
}
