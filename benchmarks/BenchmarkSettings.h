#pragma once

// The rate and block size of the benchmarks that run the whole processor or the wire path: a
// common host setting, so figures compare across benchmarks.
inline constexpr double benchmarkRate = 48000.0;
inline constexpr int benchmarkBlock = 512;
