// SPDX-License-Identifier: MIT
// Feeds arbitrary text to the job-file reader; a job it accepts must come back the same from the
// text the writer makes of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/job_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string folder = "/jobs/";
  const ornalume::JobParse parsed = ornalume::ParseJobText(text, folder);
  if (!parsed.job)
    return 0;
  const ornalume::JobParse again = ornalume::ParseJobText(ornalume::JobText(*parsed.job, folder), folder);
  if (!again.job || again.job->Photos.size() != parsed.job->Photos.size())
    __builtin_trap();
  for (size_t i = 0; i < parsed.job->Photos.size(); ++i) {
    ornalume::JobPhoto a = parsed.job->Photos[i];
    ornalume::JobPhoto b = again.job->Photos[i];
    a.Line = b.Line = 0;
    // A photo without settings is written without them: only its path counts.
    if (!a.HasSettings)
      a = ornalume::JobPhoto{a.Path}, b = ornalume::JobPhoto{b.Path};
    if (!(a == b))
      __builtin_trap();
  }
  return 0;
}
