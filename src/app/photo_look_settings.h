// SPDX-License-Identifier: MIT
#pragma once

#include "compose/photo_look.h"

namespace ornalume {

class TZTRegistryControl;

// "AutoOrient" (default on) and "LogoScale" (default 0; a value outside 0..100 counts as 0) as
// the main window shows them. A value of the wrong type throws like every other read.
PhotoLook ReadPhotoLook(TZTRegistryControl& store);

// "TruePreview", default on.
bool ReadTruePreview(TZTRegistryControl& store);

}  // namespace ornalume
