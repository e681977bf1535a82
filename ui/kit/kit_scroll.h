#pragma once

class QScrollArea;
class QScrollBar;
class QWidget;

// A scroll area of the kit: no frame, transparent (the backdrop and glass show
// through), vertical only, with a thin rounded scroll bar.
QScrollArea *newKitScrollArea(QWidget *parent = nullptr);

// The kit's thin rounded look of a vertical scroll bar.
void styleKitScrollBar(QScrollBar *bar);

// Puts content into scroll, keeping it transparent (a scroll area fills its
// content's background otherwise).
void setKitScrollContent(QScrollArea *scroll, QWidget *content);

// Puts new content into scroll in place of the old, at the same scrolled
// position. The old content is hidden and deleted later: it may be running
// the tap that brought the change.
void replaceKitScrollContent(QScrollArea *scroll, QWidget *content);
