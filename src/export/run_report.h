// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "app/photo_list.h"
#include "export/batch_run.h"

namespace ornalume {

// What the summary after a run tells: one message, the counts, every row that failed with its
// reason, and where the outputs went.
struct RunReport {
  struct Failure {
    int row = 0;  // from 0
    std::string path;
    std::string result;
    std::string reason;
  };
  std::string message;
  std::string counts;
  bool cancelled = false;
  bool anyFailed = false;
  std::vector<Failure> failures;
  // The folders the outputs were written to, each once, in the order of the rows.
  std::vector<std::string> outputFolders;
};

inline constexpr std::string_view kMessageAllSavedPrefix = "处理完成, ";

// The report of a run over `rows`; outputs[i] is row i's written file (empty for none).
RunReport MakeRunReport(const std::vector<PhotoRow>& rows, const RunSummary& summary,
                        const std::vector<std::string>& outputs);

}  // namespace ornalume
