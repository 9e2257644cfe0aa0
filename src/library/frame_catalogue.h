// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/frame_skin.h"

namespace ornalume {

class Collation;

enum class CatalogueLoadOutcome { Done, NoSkinFolder, NoStorage };

// The loaded frame definitions in the order of their file names. Positions are dense; a
// FrameRef n >= 1 means position n - 1. Only DispName and Love change after loading.
class FrameCatalogue {
 public:
  FrameCatalogue() = default;
  // Entries made elsewhere (tests and tools build small catalogues in code).
  explicit FrameCatalogue(std::vector<FrameSkin> entries) : entries_(std::move(entries)) {}
  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const FrameSkin& At(size_t position) const { return entries_.at(position); }
  FrameSkin& At(size_t position) { return entries_.at(position); }
  // The entry a frame reference names, or nullptr for -1, 0 and references past the end.
  const FrameSkin* Find(FrameRef ref) const;
  const std::vector<FrameSkin>& Entries() const { return entries_; }

 private:
  friend CatalogueLoadOutcome LoadFrameCatalogue(FrameCatalogue&, const std::string&, const Collation&);
  friend void ReleaseFrameCatalogue(FrameCatalogue&);
  std::vector<FrameSkin> entries_;
};

// `ExeFolder` + "Skin" + separator.
std::string SkinFolderOf(const std::string& exe_folder);

// Rebuilds the catalogue from every "*.INI" file in the folder (which ends in the separator).
CatalogueLoadOutcome LoadFrameCatalogue(FrameCatalogue& catalogue, const std::string& skin_folder,
                                        const Collation& collation);
void ReleaseFrameCatalogue(FrameCatalogue& catalogue);

// Reads one definition file of the folder (and its side file) as the catalogue does; false when
// it is not one to be loaded (another direction, no frame picture).
bool ReadFrameDefinition(const std::string& skin_folder, const std::string& name, FrameSkin& skin);

// The side file of a definition: an existing one under its own on-disk spelling, otherwise the
// path it gets when created (base name + ".KFX").
std::string SideFilePath(const std::string& skin_folder, std::string_view def_file);

// Result of a side-file write: empty on success, else "Unable to write to <full path>".
struct SideFileWrite {
  std::string error;
  bool Ok() const { return error.empty(); }
};

// Writes "DispName" (as GBK bytes) or "Love" ("1"/"0") into section "Velt Info" of the side file,
// creating it as needed and keeping every other line.
SideFileWrite WriteSideDispName(const std::string& skin_folder, const FrameSkin& skin, std::string_view name);
SideFileWrite WriteSideLove(const std::string& skin_folder, const FrameSkin& skin, bool love);

}  // namespace ornalume
