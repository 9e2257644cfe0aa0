// SPDX-License-Identifier: MIT
#pragma once

#include "compose/text/caption_template.h"
#include "compose/text/text_mark.h"

namespace ornalume {

// How every photo is prepared beyond its own settings, the same for the preview, a batch run and
// the headless front end. The defaults are the program's behaviour without these settings.
struct PhotoLook {
  PhotoLook() = default;
  // Orientation and logo size alone, without text.
  PhotoLook(bool autoOrient, int logoScale) : AutoOrient(autoOrient), LogoScale(logoScale) {}

  bool AutoOrient = false;  // turn photos upright by their recorded camera orientation on loading
  int LogoScale = 0;        // logo width in percent of the photo's width; 0 the logo's own size
  TextMark Text;            // the text watermark; none while its template is empty
  FieldOverrides Fields;    // fixed texts for fields, replacing what each photo says
  friend bool operator==(const PhotoLook&, const PhotoLook&) = default;
};

}  // namespace ornalume
