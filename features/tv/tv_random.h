#pragma once

#include <QString>

#include <cstdint>

// The seeded generator of the TV painters' layouts (SplitMix64): the same
// seed gives the same sequence on every platform and standard library, as
// the draws are made from its raw output.
class TvRandom
{
public:
    explicit TvRandom(std::int64_t seed) : m_state(std::uint64_t(seed)) {}

    std::uint64_t next();
    // A uniform number in [0, 1) from the top 53 bits.
    double real();
    // A number in 0..n-1 (0 when n < 1).
    int below(int n);

    // A text hash that stays the same across runs and builds (FNV-1a over
    // the UTF-8 bytes), for seeds made of names.
    static std::int64_t stableHash(const QString &text);

private:
    std::uint64_t m_state;
};
