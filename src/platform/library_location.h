// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace ornalume {

// Where the frame and logo library may live on this machine.
struct LibraryPlaces {
  std::string exe_folder;      // the program's folder (normalised)
  std::string data_home;       // the user's data folder ($XDG_DATA_HOME, else ~/.local/share); may be empty
  std::string samples_folder;  // the installed sample library (<prefix>/share/veltornalume); may be missing
};

enum class LibraryMode {
  kPortable,  // Skin/ beside the executable: the build folder or a copied program folder
  kUser,      // the user's own writable library, seeded from the installed samples
};

struct LibraryLocation {
  std::string folder;  // holds Skin/ and Logo/; normalised (ends in the separator)
  LibraryMode mode = LibraryMode::kPortable;
  // What went wrong while seeding, one line each; the library is still usable, maybe empty.
  std::vector<std::string> problems;
};

// The name of the program's folder inside the user's data folder.
inline constexpr const char* kUserLibraryName = "VeltOrnalume";

// The places as this process finds them: its own folder, the XDG data folder of its user and the
// samples installed beside it (found relative to the executable, so a staged or relocated
// installation finds its own).
LibraryPlaces LibraryPlacesFromEnvironment();

// Decides where the library lives, the one rule the windows, the headless front end and the about
// box share: a Skin folder beside the executable means portable use of that folder; otherwise the
// user's library in data_home, whose Skin/ and Logo/ are each copied from the samples when they do
// not exist yet. Seeding never replaces or writes through anything already there: each folder is
// assembled in a private staging folder and moved into place only if the name is still free.
// Without a data folder the program's folder is used as before.
LibraryLocation LocateLibrary(const LibraryPlaces& places);

// LocateLibrary(LibraryPlacesFromEnvironment()).
LibraryLocation LocateLibrary();

}  // namespace ornalume
