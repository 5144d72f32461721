// Counts heap allocations made on the thread that called StartAllocCounting (operator new and
// malloc alike), so a benchmark can tell whether a pass allocated anything. Optionally remembers
// where later allocations came from, to name them in the report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace alloc_count {

// Counts from now on, on this thread only (other threads — audio, drivers — are not ours).
void StartAllocCounting();
uint64_t Allocations();

// While on, each counted allocation also records its nearest caller inside this executable.
void SetTracing(bool on);
struct Site {
  std::string name;
  uint64_t count;
};
std::vector<Site> TracedSites();  // most frequent first

}  // namespace alloc_count
