/*
 * Orders boxes by comparing every pair, turning the result into follower lists and predecessor
 * counts, and repeatedly taking the ready box with the smallest key. Each index comes out exactly
 * once, and empty input gives an empty order. Comparing all pairs and sorting at each step costs
 * speed but keeps the rules easy to follow.
 */
#pragma once

#include "core/iso/depth_sort.h"

#include <algorithm>
#include <vector>


// The sort as first written: the ready list sorted again at every step.
// Also tells which items were forced out to break a cycle.
struct LiteralDepthSort
{
    std::vector<std::size_t> order;
    std::vector<bool> forced;
};

inline LiteralDepthSort literalDepthSort(const std::vector<IsoBox> &b)
{
    const std::size_t n = b.size();
    std::vector<std::vector<std::size_t>> followers(n);
    std::vector<int> preds(n, 0);
    const double eps = 0.000001;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const IsoBox &A = b[i];
            const IsoBox &B = b[j];
            // The first axis that separates the boxes decides, x before y; z counts only when they
            // overlap in both. A box ending at x 2 goes before one starting at x 2. Equal z leaves
            // the pair unrelated.
            int rel = 0; // 1: i before j, -1: j before i
            if (A.x1 <= B.x0 + eps)
                rel = 1;
            else if (B.x1 <= A.x0 + eps)
                rel = -1;
            else if (A.y1 <= B.y0 + eps)
                rel = 1;
            else if (B.y1 <= A.y0 + eps)
                rel = -1;
            else if (A.z < B.z)
                rel = 1;
            else if (A.z > B.z)
                rel = -1;
            if (rel == 1) {
                followers[i].push_back(j);
                ++preds[j];
            } else if (rel == -1) {
                followers[j].push_back(i);
                ++preds[i];
            }
        }
    }
    const auto key = [&](std::size_t i) { return b[i].x0 + b[i].x1 + b[i].y0 + b[i].y1; };
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < n; ++i) {
        if (preds[i] == 0)
            ready.push_back(i);
    }
    std::vector<bool> out(n, false);
    LiteralDepthSort result;
    result.forced.assign(n, false);
    std::vector<std::size_t> &order = result.order;
    while (order.size() < n) {
        if (ready.empty()) {
            // Boxes left in a cycle all wait for each other, so the one with the smallest key is
            // released; on a tie the lowest index wins.
            std::size_t best = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (!out[i] && (best == n || key(i) < key(best)))
                    best = i;
            }
            ready.push_back(best);
            result.forced[best] = true;
        }
        std::stable_sort(ready.begin(), ready.end(), [&](std::size_t a, std::size_t c) { return key(a) < key(c); });
        const std::size_t item = ready.front();
        ready.erase(ready.begin());
        // A forced box enters the list again when its last predecessor comes out, and that second
        // entry must be dropped.
        if (out[item])
            continue;
        out[item] = true;
        order.push_back(item);
        for (std::size_t f : followers[item]) {
            if (preds[f]-- == 1)
                ready.push_back(f);
        }
    }
    return result;
}

