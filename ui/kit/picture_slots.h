#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <functional>

// A few pictures of an element (the two ends of a theme blend and the one
// after), each made for its key; a new key takes the least recently used slot.
template <typename Key, std::size_t N = 3>
class PictureSlots
{
public:
    // Makes a picture into an image of the asked pixels and ratio, whose
    // pixels are not yet set.
    using Make = std::function<void(QImage &)>;

    const QImage &picture(const Key &key, QSize pixels, qreal dpr, const Make &make)
    {
        Slot *slot = &m_slots[0];
        for (Slot &s : m_slots) {
            if (!s.image.isNull() && s.key == key) {
                s.used = ++m_clock;
                return s.image;
            }
            if (s.used < slot->used)
                slot = &s;
        }
        pixels = pixels.expandedTo(QSize(1, 1));
        if (slot->image.size() != pixels)
            slot->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        slot->image.setDevicePixelRatio(dpr);
        make(slot->image);
        slot->key = key;
        slot->used = ++m_clock;
        return slot->image;
    }

private:
    struct Slot
    {
        Key key{};
        QImage image;
        quint64 used = 0;
    };
    std::array<Slot, N> m_slots;
    quint64 m_clock = 0;
};
