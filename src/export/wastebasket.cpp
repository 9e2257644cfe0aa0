// SPDX-License-Identifier: MIT
#include "export/wastebasket.h"

#include "export/trash_abi.h"

namespace ornalume {

namespace {

// The entry points the loaded module must export besides the ABI symbol.
constexpr const char* kEntryPoints[] = {ORNALUME_TRASH_MOVE_SYMBOL};

}  // namespace

std::vector<std::filesystem::path> TrashModuleLocations() {
  return OwnModuleLocations(kTrashModuleName);
}

Wastebasket::Wastebasket(const char* module_file_name)
    : module_(LoadOwnModule(OwnModuleWanted{module_file_name, "the wastebasket helper",
                                            ORNALUME_TRASH_ABI_SYMBOL, ORNALUME_TRASH_ABI, kEntryPoints})) {}

// A module that failed to load reports its load failure for every file, and nothing is moved.
TrashOutcome Wastebasket::Move(const std::filesystem::path& file) const {
  if (!module_.loaded())
    return {false, module_.failure};
  // Fixed buffer handed to the helper for its reason. An empty message falls back to a generic
  // reason that names the file.
  char message[512] = {};
  const int code =
      module_.Entry<OrnalumeMoveToTrashFn>(ORNALUME_TRASH_MOVE_SYMBOL)(file.c_str(), message, sizeof message);
  if (code == 0)
    return {true, {}};
  return {false, message[0] != '\0' ? message : "the wastebasket refused " + file.string()};
}

// A function-local static, so the module is loaded on the first call only, once per process even
// with concurrent callers.
const Wastebasket& DesktopWastebasket() {
  static const Wastebasket basket;
  return basket;
}

}  // namespace ornalume
