// SPDX-License-Identifier: MIT
#include "export/run_report.h"

#include <algorithm>

#include "platform/paths.h"

namespace ornalume {

RunReport MakeRunReport(const std::vector<PhotoRow>& rows, const RunSummary& summary,
                        const std::vector<std::string>& outputs) {
  RunReport report;
  report.cancelled = summary.cancelled;
  report.anyFailed = summary.failed > 0;
  // The summary's own message wins when there is one. Otherwise the all-saved prefix is joined
  // with the saved count.
  if (!summary.message.empty()) {
    report.message = summary.message;
  } else {
    report.message =
        std::string(kMessageAllSavedPrefix) + "已保存" + std::to_string(summary.saved) + "个文件。";
  }
  report.counts = RunCountsText(summary.saved, summary.failed, summary.notReached);
  for (size_t i = 0; i < rows.size(); ++i) {
    const PhotoRow& row = rows[i];
    // A row is a failure when its result text is neither empty nor the saved text. Rows with an
    // empty result are left out of the failures.
    if (!row.ResultText.empty() && row.ResultText != kResultSaved) {
      report.failures.push_back({static_cast<int>(i), row.FullPath(), row.ResultText, row.ResultReason});
    }
    // outputs may be shorter than rows, and a missing or empty entry adds no folder.
    if (i < outputs.size() && !outputs[i].empty()) {
      // The folder keeps its trailing separator (cut + 1). A name with no separator gives no
      // folder. Duplicates are found by a linear search, so each folder stays at the position of
      // the first row that wrote there.
      const size_t cut = outputs[i].find_last_of(kFolderSeparator);
      const std::string folder = cut == std::string::npos ? std::string() : outputs[i].substr(0, cut + 1);
      if (!folder.empty() && std::find(report.outputFolders.begin(), report.outputFolders.end(), folder) ==
                                 report.outputFolders.end())
        report.outputFolders.push_back(folder);
    }
  }
  return report;
}

}  // namespace ornalume
