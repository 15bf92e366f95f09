// The counters a HotSpot VM keeps of itself (classes loaded, time spent) in
// its performance data: a block of memory that it maps from a file named by
// the process's id in a directory "hsperfdata_<user>", and that tools such
// as jstat read. Off with -XX:-UsePerfData.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tovik {

// The counter of that name in a block of performance data: none when the
// block holds no such counter, is not whole or is not one.
std::optional<std::int64_t> PerfDataCounter(std::string_view data, std::string_view name);

// The counter of the VM that runs in this process, whose performance data
// is among the files the process maps: none without it.
std::optional<std::int64_t> VMCounter(const std::vector<TMappedFile>& mapped,
                                      std::string_view name);

}  // namespace tovik
