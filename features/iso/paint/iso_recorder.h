#pragma once

#include "features/iso/paint/iso_display_list.h"

#include <QPaintDevice>

#include <memory>
#include <vector>

class IsoRecorderEngine;

// A paint device that keeps what is drawn on it as an IsoDisplayList instead
// of pixels. Open a QPainter on it, draw, end the painter, then take().
// beginLayer/endLayer (through IsoLayer) nest an opacity layer.
class IsoRecorder : public QPaintDevice
{
public:
    IsoRecorder();
    ~IsoRecorder() override;
    IsoRecorder(const IsoRecorder &) = delete;
    IsoRecorder &operator=(const IsoRecorder &) = delete;

    QPaintEngine *paintEngine() const override;
    // The list drawn so far; the recorder starts empty again.
    IsoDisplayList take();

    void beginLayer(qreal opacity);
    void endLayer();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class IsoRecorderEngine;
    IsoDisplayList &current();

    std::unique_ptr<IsoRecorderEngine> m_engine;
    IsoDisplayList m_root;
    // Open layers, innermost last; each points into its parent's ops.
    std::vector<std::shared_ptr<IsoDisplayList>> m_layers;
};
