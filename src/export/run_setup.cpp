// SPDX-License-Identifier: MIT
#include "export/run_setup.h"

#include "app/photo_look_settings.h"
#include "app/settings_store.h"
#include "platform/collation.h"
#include "platform/paths.h"

namespace ornalume {

// The logos are listed from the Logo folder under Folder, so Folder must be set before this is
// called, as Load does.
void RunLibrary::LoadLogos(const Collation& collation) {
  Logos = ListLogos(LogoFolderOf(Folder), collation);
}

void RunLibrary::LoadFrames(const Collation& collation) {
  // The outcome is not examined: an empty or missing Skin folder gives an empty catalogue, which
  // every front end reports in its own way.
  (void)LoadFrameCatalogue(Catalogue, SkinFolderOf(Folder), collation);
}

// Folder is normalised before either half is loaded, so it ends in the separator the field
// requires. One Collation orders both the logos and the frames.
RunLibrary RunLibrary::Load(const std::string& folder) {
  const Collation collation;
  RunLibrary library;
  library.Folder = NormalizeFolderPath(folder);
  library.LoadLogos(collation);
  library.LoadFrames(collation);
  return library;
}

// The view points into this library's catalogue and logo list, so it is valid only while this
// object stays alive and does not move.
LibraryView RunLibrary::View() const {
  return {&Catalogue, SkinFolderOf(Folder), LogoFolderOf(Folder), &Logos};
}

// Entries with an empty file are skipped, which is how the "无" entry is dropped.
std::vector<std::string> RunLibrary::LogoNames() const {
  std::vector<std::string> names;
  for (const LogoEntry& logo : Logos) {
    if (!logo.file.empty())
      names.push_back(logo.name);
  }
  return names;
}

// Logo, LogoPos and OnPic are read from the root section, defaulting to no selection, bottom right
// and true. Persist::kNo keeps the options form from writing anything back.
RunSettings ReadRunSettings(TZTRegistryControl& store, int logoEntries) {
  RunSettings settings;
  settings.DefaultLogo = ResolveLogoDefaults(logoEntries, store.ReadInteger("", "Logo", kLogoNoSelection),
                                             store.ReadInteger("", "LogoPos", kLogoBottomRight),
                                             store.ReadBool("", "OnPic", true));
  settings.Look = ReadPhotoLook(store);
  settings.Options = ExportOptionsForm(store, ExportOptionsForm::Persist::kNo).Snapshot();
  return settings;
}

}  // namespace ornalume
