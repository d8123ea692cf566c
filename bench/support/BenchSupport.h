#pragma once
// What the whole-program benchmarks share: wall-clock timing, running a peer program, and
// one scratch folder per run.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pakton::bench {

// Wall-clock seconds that work takes.
double Seconds(const std::function<void()>& work);

// The middle value of an odd number of timings (the upper middle of an even one).
double Median(std::vector<double> values);

// Runs a peer program; throws when it fails, so a broken peer never yields a ratio.
void Run(const std::vector<std::string>& argv);

// A private folder for the whole run, removed at exit.
const std::filesystem::path& Work();

}  // namespace pakton::bench
