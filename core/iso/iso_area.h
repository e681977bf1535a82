#pragma once

// The hall's size in grid cells: w columns along x, h rows along y. The
// constructor holds both sizes to their allowed ranges.
class IsoArea
{
public:
    static constexpr int minW = 12;
    static constexpr int maxW = 64;
    static constexpr int minH = 10;
    static constexpr int maxH = 44;
    static constexpr int defaultW = 32;
    static constexpr int defaultH = 22;

    IsoArea() = default;
    IsoArea(int w, int h);

    int w() const { return m_w; }
    int h() const { return m_h; }

    bool operator==(const IsoArea &) const = default;

private:
    int m_w = defaultW;
    int m_h = defaultH;
};
