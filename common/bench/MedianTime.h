#pragma once
// What the benchmarks share: the median time of a few runs of one piece of
// work, so that one slow run (a page fault, another process) does not set the
// figure. Header only: the benchmarks of every layer include it.
#include <algorithm>
#include <chrono>
#include <vector>

namespace tavrin::bench {

// The median, in milliseconds, of `runs` runs of `work`.
template <class Work>
double MedianMs(int runs, Work work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace tavrin::bench
