#include "ui/kit/kit_scroll.h"

#include <QChildEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// QScrollArea::setWidget turns the content's background filling on, which
// paints it in the toolkit's window colour over the backdrop and glass; the
// kit's content stays transparent.
class TransparentContent : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // setWidget sets the content's filling after adopting it: the content
        // is watched from its adoption and cleared whenever it shows.
        if (event->type() == QEvent::ChildAdded) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show && watched != parent()) {
            static_cast<QWidget *>(watched)->setAutoFillBackground(false);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QScrollArea *newKitScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->installEventFilter(new TransparentContent(scroll->viewport()));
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
    content->setAutoFillBackground(false);
}

void replaceKitScrollContent(QScrollArea *scroll, QWidget *content)
{
    const int scrolled = scroll->verticalScrollBar()->value();
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setKitScrollContent(scroll, content);
    scroll->verticalScrollBar()->setValue(scrolled);
}
