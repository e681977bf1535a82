#pragma once

#include "core/iso/prim.h"
#include "core/models.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

// The device's model drawn small in a colour: a dark rounded box with a thin
// border in the colour, the model's primitives fitted inside with their
// screens lit in it. The drawing is made again only for another colour or
// another primitive list (list identity, not contents), or another size.
class ModelPainter : public QWidget
{
    Q_OBJECT

public:
    using PrimList = std::shared_ptr<const Prims>;

    explicit ModelPainter(QWidget *parent = nullptr);

    void set(PrimList prims, const QColor &color);
    const PrimList &prims() const { return m_prims; }
    QColor color() const { return m_color; }

    // The primitives of a model at the origin, rotation 0: one list per
    // model for the process, so that a rebuild hands the same list again.
    static PrimList primsOf(DeviceModel model);
    // How many drawings were made in the process.
    static int drawn();

    QSize sizeHint() const override { return QSize(92, 74); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PrimList m_prims;
    QColor m_color;
    QImage m_drawing;
    bool m_dirty = true;
};
