/*
 * Advances a 64-bit state by a fixed step and scrambles a copy of it; real() and below() derive
 * their numbers from that.
 */
#include "features/tv/tv_random.h"

std::uint64_t TvRandom::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double TvRandom::real()
{
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

int TvRandom::below(int n)
{
    if (n < 1)
        return 0;
    // real() stays below 1, so n is not reached: 0.99 with n = 4 gives 3.
    return int(real() * n);
}

std::int64_t TvRandom::stableHash(const QString &text)
{
    std::uint32_t h = 2166136261u;
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    return std::int64_t(h);
}
