/*
 * Derives a repeatable look from a seed and a seat by hashing, so equal inputs give an equal
 * person. A desk entry is first reduced to a seed and a seat and then takes the same path.
 */
#include "core/iso/person.h"

#include "core/iso/iso_scene.h"

#include <cstdint>

namespace {

// Only the low 31 bits of v affect the result, which also stays within 31 bits.
std::uint32_t mixH(std::uint64_t v)
{
    std::uint32_t h = (static_cast<std::uint32_t>(v) ^ 0x9E3779B9u) & 0x7FFFFFFFu;
    for (int i = 0; i < 2; ++i)
        h = ((h ^ (h >> 16)) * 0x45D9F3Bu) & 0x7FFFFFFFu;
    return h ^ (h >> 16);
}

} // namespace

Person Person::seeded(qint64 seed, int seat)
{
    static const quint32 skins[] = {0xFFF1C27D, 0xFFE0AC69, 0xFFC68642, 0xFF8D5524, 0xFFFFDBB4};
    static const quint32 hairA[] = {0xFF1A1A1A, 0xFF6B3A1E, 0xFFB5651D, 0xFFE2B253, 0xFFC2185B};
    static const quint32 hairB[] = {0xFF2B1B10, 0xFF4B2E1E, 0xFF111111, 0xFF8B5A2B, 0xFF3A2A1A};
    static const quint32 shirts[] = {0xFF8B5CF6, 0xFF06B6D4, 0xFFF97316, 0xFF22C55E,
                                     0xFFEC4899, 0xFF3B82F6, 0xFFEF4444, 0xFFF8FAFC};
    static const quint32 trousers[] = {0xFF1E3A8A, 0xFF1F2937, 0xFF6B5B3E, 0xFF374151};
    // Unsigned arithmetic lets the products below wrap instead of overflowing.
    const std::uint64_t s = static_cast<std::uint64_t>(seed);
    const std::uint64_t k = static_cast<std::uint64_t>(static_cast<std::int64_t>(seat));
    Person p;
    // This hash leaves out the seat and odd seats flip it, so seats 0 and 1 of one seed always
    // differ in style.
    p.style = ((mixH(s * 31 + 7) & 1) == 1) != ((seat & 1) == 1);
    const std::uint32_t e = mixH(s * 131 + k * 17 + 3);
    p.skin = skins[e % 5];
    p.hair = (p.style ? hairA : hairB)[(e >> 3) % 5];
    p.shirt = shirts[(e >> 6) % 8];
    p.trousers = trousers[(e >> 9) % 4];
    p.phase = static_cast<double>((e >> 4) % 628) / 100;
    return p;
}

Person Person::forPlaced(const IsoPlaced &entry)
{
    // An entry without an item id counts as id 1, which gives seed 10.
    const qint64 id = entry.itemId.value_or(1);
    const bool cashier = entry.kind == ItemKind::cashier;
    return seeded(static_cast<qint64>(static_cast<std::uint64_t>(id) * 7 + 3), cashier ? 0 : 1);
}
