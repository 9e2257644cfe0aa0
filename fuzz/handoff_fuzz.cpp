// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the hand-off decoder; re-encoding what it read must decode the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/handoff_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> paths;
  ornalume::DecodeHandoffRecords(bytes, [&](const std::string& path) { paths.push_back(path); });
  std::string error;
  std::string encoded = ornalume::EncodeHandoffRecords(paths, &error);
  if (!error.empty())
    return 0;  // a decoded path may grow past a record in GB18030; that is refused
  std::vector<std::string> back;
  ornalume::DecodeHandoffRecords(encoded, [&](const std::string& path) { back.push_back(path); });
  if (back != paths)
    __builtin_trap();
  return 0;
}
