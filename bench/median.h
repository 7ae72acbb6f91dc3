#pragma once
// The figure a benchmark prints of its runs: the middle one (the upper of the two middle
// ones for an even count), which a run disturbed by the machine does not move.

#include <algorithm>
#include <vector>

inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
