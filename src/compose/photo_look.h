// SPDX-License-Identifier: MIT
#pragma once

namespace ornalume {

// How every photo is prepared beyond its own settings, the same for the preview, a batch run and
// the headless front end. The defaults are the program's behaviour without these settings.
struct PhotoLook {
  bool AutoOrient = false;  // turn photos upright by their recorded camera orientation on loading
  int LogoScale = 0;        // logo width in percent of the photo's width; 0 the logo's own size
  friend bool operator==(const PhotoLook&, const PhotoLook&) = default;
};

}  // namespace ornalume
