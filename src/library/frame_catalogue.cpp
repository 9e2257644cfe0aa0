// SPDX-License-Identifier: MIT
#include "library/frame_catalogue.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "library/frame_values.h"
#include "platform/ascii_text.h"
#include "platform/collation.h"
#include "platform/file_lookup.h"
#include "platform/gbk_text.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

// The section that holds a definition's display name and favourite flag in its side file, for both
// reading and writing.
constexpr std::string_view kSideSection = "Velt Info";

// Only ASCII letters fold, so "Canvas" matches but any unknown or empty type counts as a bordered
// frame (kind 0).
int32_t SkinTypeOf(std::string_view type) {
  if (EqualsIgnoreAsciiCase(type, "transparent"))
    return kSkinTransparent;
  if (EqualsIgnoreAsciiCase(type, "transparent_fit"))
    return kSkinTransparentFit;
  if (EqualsIgnoreAsciiCase(type, "canvas"))
    return kSkinCanvas;
  return kSkinBordered;
}

// A missing key reads as "0 0", which parses to {0, 0}.
IntPair ReadPair(const IniProfile& ini, std::string_view section, std::string_view key) {
  return ParseIntPair(ini.ReadString(section, key, "0 0"));
}

}  // namespace

// Fields are set before some of the checks, so on a false return `skin` is partly filled and the
// caller discards it.
bool ReadFrameDefinition(const std::string& skin_folder, const std::string& name, FrameSkin& skin) {
  IniProfile ini = IniProfile::Load(skin_folder + name);
  if (ini.ReadInteger("Info", "direction", 0) != 0)
    return false;
  skin.Direction = 0;
  skin.SkinType = SkinTypeOf(ini.ReadString("Info", "type", ""));
  skin.DefFile = name;
  std::string file = ini.ReadString("Skin", "file", "");
  // A canvas is drawn from its definition; every other kind is cut from its picture.
  if (file.empty() && skin.SkinType != kSkinCanvas)
    return false;
  // The definition stores the picture name as GBK bytes; a canvas may leave it empty.
  skin.SkinFile = GbkToUtf8(file);
  skin.UpLeft = ReadPair(ini, "Skin", "upleft");
  skin.UpMid = ReadPair(ini, "Skin", "upmid");
  skin.UpRight = ReadPair(ini, "Skin", "upright");
  skin.CtLeft = ReadPair(ini, "Skin", "ctleft");
  skin.CtRight = ReadPair(ini, "Skin", "ctright");
  skin.BtLeft = ReadPair(ini, "Skin", "btleft");
  skin.BtMid = ReadPair(ini, "Skin", "btmid");
  skin.BtRight = ReadPair(ini, "Skin", "btright");
  skin.StretchMode = ini.ReadInteger("Make", "stretch_mode", 0);
  skin.PicDrawPt = ReadPair(ini, "Make", "pic_drawpt");
  skin.ExtraSpace = ReadPair(ini, "Make", "extraspace");
  // Only kind 3 reads the canvas sections; other kinds keep the default design.
  if (skin.SkinType == kSkinCanvas)
    skin.Canvas = ReadCanvasDesign(ini);

  IniProfile side = IniProfile::Load(SideFilePath(skin_folder, name));
  std::string disp = side.ReadString(kSideSection, "DispName", "");
  // With no display name in the side file, "Wood.INI" shows as "Wood".
  skin.DispName = disp.empty() ? StripExtension(name) : GbkToUtf8(disp);
  skin.Love = side.ReadBool(kSideSection, "Love", false);
  return true;
}

namespace {

// The path is resolved on every write, so an existing side file spelled in another letter case is
// updated rather than duplicated.
SideFileWrite WriteSideKey(const std::string& skin_folder, const FrameSkin& skin, std::string_view key,
                           std::string_view value) {
  std::string path = SideFilePath(skin_folder, skin.DefFile);
  if (WriteIniString(path, kSideSection, key, value) != IniWriteError::None) {
    return SideFileWrite{"Unable to write to " + path};
  }
  return {};
}

}  // namespace

// FrameRef 1 is position 0; -1, 0 and anything past the count give nullptr.
const FrameSkin* FrameCatalogue::Find(FrameRef ref) const {
  if (ref < 1 || static_cast<size_t>(ref) > entries_.size())
    return nullptr;
  return &entries_[static_cast<size_t>(ref) - 1];
}

std::string SkinFolderOf(const std::string& exe_folder) {
  return exe_folder + "Skin" + std::string(1, kFolderSeparator);
}

void ReleaseFrameCatalogue(FrameCatalogue& catalogue) {
  catalogue.entries_.clear();
  // Frees the storage as well as the entries.
  catalogue.entries_.shrink_to_fit();
}

CatalogueLoadOutcome LoadFrameCatalogue(FrameCatalogue& catalogue, const std::string& skin_folder,
                                        const Collation& collation) {
  // Emptied first, so every early return leaves an empty catalogue rather than the previous one.
  ReleaseFrameCatalogue(catalogue);
  std::error_code error;
  // The error_code overload makes an unreadable folder count as missing instead of throwing.
  if (skin_folder.empty() || !std::filesystem::is_directory(skin_folder, error)) {
    return CatalogueLoadOutcome::NoSkinFolder;
  }
  std::vector<std::string> names = ListFilesWithExtension(skin_folder, "INI");
  if (names.empty())
    return CatalogueLoadOutcome::Done;
  // FrameRefs are positions in this order, so the tie-breaking comparison keeps them the same from
  // run to run.
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return collation.LessIgnoreCase(a, b); });
  try {
    // A failed reservation returns NoStorage with the catalogue still empty.
    catalogue.entries_.reserve(names.size());
  } catch (const std::bad_alloc&) {
    return CatalogueLoadOutcome::NoStorage;
  }
  for (const std::string& name : names) {
    FrameSkin skin;
    // Rejected files are skipped, so positions stay dense and a file's position depends on how
    // many earlier files loaded.
    if (ReadFrameDefinition(skin_folder, name, skin))
      catalogue.entries_.push_back(std::move(skin));
  }
  return CatalogueLoadOutcome::Done;
}

std::string SideFilePath(const std::string& skin_folder, std::string_view def_file) {
  // For "Wood.INI" this looks for "Wood.KFX" in any letter case, returning e.g. an existing
  // "wood.kfx" as spelled.
  std::string name = StripExtension(def_file) + ".KFX";
  std::optional<std::string> existing = FindInFolderIgnoreCase(skin_folder, name);
  return existing ? *existing : skin_folder + name;
}

SideFileWrite WriteSideDispName(const std::string& skin_folder, const FrameSkin& skin,
                                std::string_view name) {
  // Encoded as GBK to match the decoding in ReadFrameDefinition.
  return WriteSideKey(skin_folder, skin, "DispName", Utf8ToGbk(name));
}

SideFileWrite WriteSideLove(const std::string& skin_folder, const FrameSkin& skin, bool love) {
  return WriteSideKey(skin_folder, skin, "Love", love ? "1" : "0");
}

}  // namespace ornalume
