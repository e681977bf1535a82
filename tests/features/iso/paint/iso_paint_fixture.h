#pragma once

// A small hall for the painter's tests: a PC (device 1) and a PS5 (device 2)
// on a 14 x 10 floor, and a cashier desk; painted at zoom 1 into a QImage.
#include "core/iso/iso_scene.h"
#include "features/iso/paint/iso_paint_cache.h"
#include "features/iso/paint/iso_painter.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

class IsoPaintTest : public ::testing::Test
{
public:
    static constexpr int kW = 640;
    static constexpr int kH = 420;

    void SetUp() override
    {
        const auto device = [&](qint64 id, DeviceModel model, qint64 x, qint64 y) {
            Device d;
            d.id = id;
            d.name = QStringLiteral("PC %1").arg(id);
            d.kind = model == DeviceModel::ps5 ? DeviceKind::console : DeviceKind::pc;
            d.model = model;
            d.gx = x;
            d.gy = y;
            devices.push_back(d);
        };
        device(1, DeviceModel::pc, 3, 3);
        device(2, DeviceModel::ps5, 8, 3);
        FloorItem desk;
        desk.id = 1;
        desk.kind = ItemKind::cashier;
        desk.gx = 3;
        desk.gy = 7;
        desk.w = 2;
        desk.d = 1;
        items.push_back(desk);
        rebuild();
        for (qint64 id : {1, 2}) {
            DeviceVisual v;
            v.name = QStringLiteral("PC %1").arg(id);
            v.color = 0xFF22C55E;
            looks.insert(id, v);
        }
    }

    void rebuild(int rot = 0) { scene = IsoScene::build(area, devices, items, rot); }

    // The input of one frame: dark theme colours, zoom 1, the hall centred.
    IsoPaintInput input()
    {
        IsoPaintInput in;
        in.accent = QColor(0x7C, 0x5C, 0xFF);
        in.background = QColor(0x0B, 0x0D, 0x14);
        in.ink = QColor(Qt::white);
        in.cache = &cache;
        in.scene = &scene;
        in.time = 1.0;
        in.zoom = 1.0;
        // The hall's centre (7, 5) at the view's centre.
        in.pan = isoProject(isoGridW / 2.0, isoGridH / 2.0, 0) - isoProject(7, 5, 0);
        const auto copy = looks;
        in.visual = [copy](qint64 id) { return copy.value(id, DeviceVisual::grey()); };
        return in;
    }

    QImage paint(const IsoPaintInput &in, QSize size = QSize(kW, kH))
    {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        IsoPainter painter(in);
        painter.paint(p, QSizeF(size));
        p.end();
        return img;
    }

    // The view pixel of a canvas point under in.
    static QPoint at(const IsoPaintInput &in, const QPointF &canvas, QSize size = QSize(kW, kH))
    {
        IsoPainter painter(in);
        const QPointF v = painter.origin(QSizeF(size)) + canvas * in.zoom;
        return QPoint(static_cast<int>(std::floor(v.x())), static_cast<int>(std::floor(v.y())));
    }

    IsoArea area{14, 10};
    std::vector<Device> devices;
    std::vector<FloorItem> items;
    IsoScene scene;
    QHash<qint64, DeviceVisual> looks;
    IsoPaintCache cache;
};
