// Coverage functions: reduce one pixel's red, green and blue to a single coverage value.
#pragma once

using CoverageFunc = int (*)(int red, int green, int blue);

int coverageAverage(int red, int green, int blue);
int coverageMedian(int red, int green, int blue);
int coverageMax(int red, int green, int blue);
int coverageTopTwoMean(int red, int green, int blue);

constexpr int CoverageModeCount = 4;

// Indexed by the coverage mode (the "FunSel" setting).
extern const CoverageFunc coverageTable[CoverageModeCount];

bool isValidCoverageMode(int mode);

// The function for a mode; a mode outside 0..3 falls back to mode 0.
CoverageFunc coverageForMode(int mode);
