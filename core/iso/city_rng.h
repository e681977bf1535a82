/*
 * Supplies repeatable pseudo-random draws: equal seeds and equal call order give equal results.
 */
#pragma once

#include <cstdint>
#include <vector>

// The city's seeded generator: a 31-bit linear congruential state.
class Rng
{
public:
    // Only the seed's low 32 bits count.
    explicit Rng(std::int64_t seed)
        : m_s((static_cast<std::uint32_t>(static_cast<std::uint64_t>(seed)) ^ 0x9E3779B9u) & 0x7FFFFFFFu)
    {
    }

    // 0 .. 2^23 - 1.
    int next()
    {
        // Unsigned overflow wraps harmlessly, because the mask keeps only the low 31 bits.
        m_s = (m_s * 1103515245u + 12345u) & 0x7FFFFFFFu;
        // The low bits of such a generator repeat soonest, so they are dropped.
        return static_cast<int>(m_s >> 8);
    }
    // n must be positive.
    int nextInt(int n) { return next() % n; }
    template <typename T>
    const T &pick(const std::vector<T> &list)
    {
        // The list must not be empty, or this divides by zero.
        return list[static_cast<std::size_t>(next()) % list.size()];
    }

private:
    std::uint32_t m_s;
};
