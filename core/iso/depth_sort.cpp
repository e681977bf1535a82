#include "core/iso/depth_sort.h"

#include <functional>
#include <tuple>

std::vector<std::size_t> depthOrder(const std::vector<IsoBox> &boxes)
{
    const std::size_t n = boxes.size();
    std::vector<std::size_t> order;
    order.reserve(n);
    if (n < 2) {
        for (std::size_t i = 0; i < n; ++i)
            order.push_back(i);
        return order;
    }

    // Followers as one flat list per item, built in two passes.
    std::vector<unsigned> followerCount(n, 0);
    std::vector<unsigned> preds(n, 0);
    std::vector<std::pair<unsigned, unsigned>> edges;
    edges.reserve(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const int rel = depthRelation(boxes[i], boxes[j]);
            if (rel == 0)
                continue;
            const std::size_t p = rel > 0 ? i : j;
            const std::size_t q = rel > 0 ? j : i;
            edges.emplace_back(static_cast<unsigned>(p), static_cast<unsigned>(q));
            ++followerCount[p];
            ++preds[q];
        }
    }
    std::vector<std::size_t> start(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        start[i + 1] = start[i] + followerCount[i];
    std::vector<unsigned> followers(edges.size());
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        // Edges were found in pair order; each item's followers keep that order.
        for (const auto &[p, q] : edges)
            followers[fill[p]++] = q;
    }

    std::vector<double> key(n);
    for (std::size_t i = 0; i < n; ++i)
        key[i] = boxes[i].x0 + boxes[i].x1 + boxes[i].y0 + boxes[i].y1;

    // The ready list kept sorted by key, ties in the order items joined it:
    // a heap on (key, arrival).
    using Entry = std::tuple<double, std::size_t, std::size_t>; // key, arrival, index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> ready;
    std::size_t arrival = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (preds[i] == 0)
            ready.emplace(key[i], arrival++, i);
    }
    std::vector<char> out(n, 0);
    std::size_t done = 0;
    std::size_t scanFrom = 0;
    while (done < n) {
        if (ready.empty()) {
            // A cycle: force out the item farthest back.
            while (out[scanFrom])
                ++scanFrom;
            std::size_t best = scanFrom;
            for (std::size_t i = scanFrom + 1; i < n; ++i) {
                if (!out[i] && key[i] < key[best])
                    best = i;
            }
            ready.emplace(key[best], arrival++, best);
        }
        const std::size_t i = std::get<2>(ready.top());
        ready.pop();
        if (out[i])
            continue;
        out[i] = 1;
        ++done;
        order.push_back(i);
        for (std::size_t k = start[i]; k < start[i + 1]; ++k) {
            const unsigned f = followers[k];
            if (preds[f]-- == 1)
                ready.emplace(key[f], arrival++, f);
        }
    }
    return order;
}
