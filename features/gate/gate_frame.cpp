/*
 * Lays a scrollable, centred glass card over the art backdrop and keeps the card's width in step
 * with the window. The constructor nests backdrop, scroll area, stretches and panel, then watches
 * the scroll viewport. Each resize of that viewport runs fitPanel, which sets a new fixed width.
 */
#include "features/gate/gate_frame.h"

#include "core/brax_app.h"
#include "ui/brand/art_backdrop.h"
#include "ui/glass/glass_panel.h"
#include "ui/kit/kit_scroll.h"
#include "ui/motion/reveal.h"
#include "ui/title_bar/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Room around the card inside the scrolled area.
constexpr int kMargin = 24;
} // namespace

GateFrame::GateFrame(BraxApp &app, QWidget *content, int maxWidth, QWidget *parent, double shade)
    : QWidget(parent), m_content(content), m_maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("gate-frame"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_backdrop = new ArtBackdrop(shade, this);
    m_backdrop->setLibrary(&app.art());
    root->addWidget(m_backdrop);

    // The title bar lies over the top strip; the card centres below it.
    auto *column = new QVBoxLayout(m_backdrop);
    column->setContentsMargins(0, AppTitleBar::barHeight, 0, 0);
    m_scroll = newKitScrollArea(m_backdrop);
    column->addWidget(m_scroll);

    auto *area = new QWidget;
    auto *rows = new QVBoxLayout(area);
    rows->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    rows->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_panel = new GlassPanel(area);
    m_panel->setObjectName(QStringLiteral("gate-card"));
    m_panel->setGlowColor(ColorRef(&LauncherPalette::glow));
    m_panel->setPadding(QMargins(28, 28, 28, 28));
    // Fixed across, so the width comes from fitPanel alone and the stretches on both sides centre
    // the card.
    m_panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_panel->setChild(content);
    row->addWidget(m_panel);
    row->addStretch(1);
    rows->addLayout(row);
    rows->addStretch(1);
    m_scroll->setWidget(area);
    // The scroll area fills what it holds; the backdrop shows through here.
    area->setAutoFillBackground(false);
    m_reveal = new Reveal(m_panel);
    m_scroll->viewport()->installEventFilter(this);
    // A first width before the window is laid out; the viewport's resize events correct it later.
    fitPanel();
}

GateFrame *GateFrame::fill(QWidget *screen, BraxApp &app, QWidget *content, int maxWidth, double shade)
{
    // The layout installs itself on screen, so screen must not have a layout yet.
    auto *root = new QVBoxLayout(screen);
    root->setContentsMargins(0, 0, 0, 0);
    auto *frame = new GateFrame(app, content, maxWidth, screen, shade);
    root->addWidget(frame);
    return frame;
}

void GateFrame::fitPanel()
{
    // As wide as allowed, never wider than the room the window leaves.
    const int room = m_scroll->viewport()->width() - 2 * kMargin;
    // With maxWidth 460, a viewport of 600 leaves 552 and gives 460, one of 400 gives 352, and one
    // of 200 leaves 152 but gives the floor of 240. std::clamp needs maxWidth to be at least 240.
    m_panel->setFixedWidth(std::clamp(room, 240, m_maxWidth));
}

bool GateFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitPanel();
    // The resize is observed, not consumed, so the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}
