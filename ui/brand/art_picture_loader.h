#pragma once

#include "core/game_art_library.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>

class HttpFetch;

// Loads the game pictures that the art backdrop shows: a cached file or a
// network image (at most 10 MB, 20 s), decoded off the UI thread and cut down
// to at most 2560 x 1600. A picture that cannot be had answers a null image.
class ArtPictureLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 2560;
    static constexpr int kMaxHeight = 1600;

    explicit ArtPictureLoader(QObject *parent = nullptr);
    ~ArtPictureLoader() override;

    // done runs on this object's thread unless the loader is gone.
    void load(const GameArtImage &source, std::function<void(QImage)> done);

    // The part of picture that a cover of `area` (device pixels) shows at
    // zooms of 104 % to 109 % about the centre, at the size it has at 109 %
    // (area x 1.09 / 1.04); opaque. Runs on the pool; done on this thread.
    void makePlate(const QImage &picture, const QSize &area, std::function<void(QImage)> done);
    static QSize plateSize(const QSize &area);
    static QImage plateOf(const QImage &picture, const QSize &area);

    // Pictures loading now (for tests).
    int pending() const { return m_pending; }

private:
    // Runs work on the pool and hands its image to done here.
    void offThread(std::function<QImage()> work, std::function<void(QImage)> done);

    HttpFetch *m_client = nullptr;
    int m_pending = 0;
};
