// Coverage functions and their table.
#include "coverage.h"

#include <algorithm>

// Four ways to reduce a pixel to one value, reached by mode number through coverageTable, which
// coverageForMode indexes only after checking the mode.
int coverageAverage(int red, int green, int blue)
{
    return (red + green + blue) / 3;
}

int coverageMedian(int red, int green, int blue)
{
    // For 10, 200, 90: max(10, min(200, 90)) = 90.
    return std::max(std::min(red, green), std::min(std::max(red, green), blue));
}

int coverageMax(int red, int green, int blue)
{
    return std::max({red, green, blue});
}

int coverageTopTwoMean(int red, int green, int blue)
{
    const int smallest = std::min({red, green, blue});
    // For 10, 200, 90: (300 - 10) / 2 = 145.
    return (red + green + blue - smallest) / 2;
}

const CoverageFunc coverageTable[CoverageModeCount] = {
    coverageAverage,
    coverageMedian,
    coverageMax,
    coverageTopTwoMean,
};

bool isValidCoverageMode(int mode)
{
    return mode >= 0 && mode < CoverageModeCount;
}

CoverageFunc coverageForMode(int mode)
{
    return coverageTable[isValidCoverageMode(mode) ? mode : 0];
}
