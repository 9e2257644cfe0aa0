// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "compose/photo_look.h"
#include "compose/render_pipeline.h"
#include "export/export_options.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"

namespace ornalume {

class Collation;
class TZTRegistryControl;

// The frame and logo library a program works with, loaded here and nowhere else. The window's
// catalogue is this one: renames and favourites change it, and the preview and every run read
// it. It must not move while a view of it is in use.
struct RunLibrary {
  std::string Folder;  // holds Skin/ and Logo/; ends in the separator
  FrameCatalogue Catalogue;
  std::vector<LogoEntry> Logos;  // "无" first

  // The two halves apart, for a start-up that fills the logo lists before it reads the frames.
  void LoadLogos(const Collation& collation);
  void LoadFrames(const Collation& collation);
  // Both halves.
  static RunLibrary Load(const std::string& folder);

  LibraryView View() const;
  // The names of the logo files, without the "无" entry.
  std::vector<std::string> LogoNames() const;
};

// Everything a run needs besides its library and its photos. The window's run, the true preview
// and the command line all start from ReadRunSettings, so a setting cannot reach one and miss
// another.
struct RunSettings {
  FrameRef DefaultFrame = kFrameUnassigned;  // for photos without settings; -1 drawn at random
  LogoChoice DefaultLogo;
  PhotoLook Look;
  ExportOptions Options;
};

// The settings store's view of a run: the default logo resolved against a logo list of
// `logoEntries` entries ("无" included) as the window's default logo controls show it, the photo look, and
// the export options as the options dialog opens them. The store is only read. DefaultFrame is left to the
// front end (the tree's choice, or --frame). A value of the wrong type throws SettingsTypeError.
RunSettings ReadRunSettings(TZTRegistryControl& store, int logoEntries);

}  // namespace ornalume
