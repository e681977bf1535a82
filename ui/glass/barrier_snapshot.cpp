#include "ui/glass/barrier_snapshot.h"

#include "ui/kit/palette_scope.h"
#include "ui/kit/toast_view.h"

#include <QPainter>
#include <QWidget>

QImage barrierSnapshot(const QWidget *overlay, int barrierAlpha)
{
    QWidget *window = overlay->parentWidget();
    if (!window)
        return QImage();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(PaletteScope::of(overlay)->background);
    QPainter p(&image);
    window->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (QObject *child : window->children()) {
        if (child == overlay)
            break;
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isVisible() || qobject_cast<ToastView *>(w))
            continue;
        w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    p.fillRect(image.rect(), QColor(0, 0, 0, barrierAlpha));
    return image;
}
