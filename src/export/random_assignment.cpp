// SPDX-License-Identifier: MIT
#include "export/random_assignment.h"

namespace ornalume {

// Gives each row without settings of its own a random frame and the default logo choice, and
// returns how many rows it filled.
int AssignRandomFrames(PhotoList& list, const FrameCatalogue& catalogue, const LogoChoice& defaults,
                       const std::function<int(int)>& randomIndex) {
  // With an empty catalogue no row changes and randomIndex is never called.
  if (catalogue.Empty())
    return 0;
  int assigned = 0;
  for (int i = 0; i < list.Count(); ++i) {
    PhotoRow& row = list.Row(i);
    if (row.Entry.HasSettings)
      continue;
    // randomIndex must return 0 to count minus 1, because At(r) reads the name; the entry stores r
    // + 1.
    const int r = randomIndex(static_cast<int>(catalogue.Count()));
    row.Entry = {true, 0, r + 1, defaults};
    row.FrameText = catalogue.At(static_cast<size_t>(r)).DispName;
    ++assigned;
  }
  return assigned;
}

}  // namespace ornalume
