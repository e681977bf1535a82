/*
 * Renders a widget at its size hint into a transparent pixmap of the given pixel ratio, leaving
 * the widget resized.
 */
#include "ui/kit/widget_picture.h"

#include <QWidget>

QPixmap widgetPicture(QWidget *element, qreal devicePixelRatio)
{
    const QSize size = element->sizeHint();
    element->resize(size);
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    // DrawChildren alone omits the window background, keeping uncovered areas transparent.
    element->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}
