/*
 * Clamps a requested size, so 100 by 5 becomes 64 by 10.
 */
#include "core/iso/iso_area.h"

#include <algorithm>

IsoArea::IsoArea(int w, int h) : m_w(std::clamp(w, minW, maxW)), m_h(std::clamp(h, minH, maxH)) {}
