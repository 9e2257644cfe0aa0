// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "app/photo_list.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"

namespace ornalume {

// Gives every row without settings a frame drawn uniformly from the whole catalogue (one draw
// per such row, in row order; "(无)" is never drawn), no rotation and the default logo settings,
// and shows the frame's name in its frame column. Rows with settings are left alone. Returns the
// number of rows that received settings; nothing happens with an empty catalogue.
int AssignRandomFrames(PhotoList& list, const FrameCatalogue& catalogue, const LogoChoice& defaults,
                       const std::function<int(int)>& randomIndex);

}  // namespace ornalume
