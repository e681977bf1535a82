/*
 * Builds transparent, vertical-only scroll areas with a slim handle, and hands them their content
 * in the order Qt needs.
 */
#include "ui/kit_scroll.h"

#include <QScrollArea>
#include <QScrollBar>

QScrollArea *newKitScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    // The viewport is a widget of its own with its own fill, so switching off the area's fill
    // alone is not enough.
    scroll->viewport()->setAutoFillBackground(false);
    styleKitScrollBar(scroll->verticalScrollBar());
    return scroll;
}

void styleKitScrollBar(QScrollBar *bar)
{
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 90); border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

void setKitScrollContent(QScrollArea *scroll, QWidget *content)
{
    scroll->setWidget(content);
    // QScrollArea::setWidget() turns the content's background fill on, so this has to come after
    // it.
    content->setAutoFillBackground(false);
}
