// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "compose/canvas_layout.h"
#include "compose/composition_plan.h"
#include "compose/work_images.h"

namespace ornalume {

// What the plan executor draws of a canvas frame (kind 3) besides the backdrop itself.

// The design to draw with: the frame's own, or its copy in the photo's colour space (when the
// photo keeps its own) held in `converted`.
const CanvasDesign& CanvasDesignFor(const WorkImages& work, const FrameSkin& skin,
                                    std::optional<CanvasDesign>& converted);

// The caption band's texts and badge; drawn before or after the photo alike, as the band never
// overlaps it.
void DrawCanvasBand(RenderContext& context, const LibraryView& library, const CanvasDesign& design,
                    const CanvasLayout& layout, const ColourTransform* colour);

// The opacity plane of Bitmap_Image as its file holds it (turned and sized like the photo), or
// nullptr when it has none. Read once per photo and kept in the work images.
const AlphaMask* CanvasPhotoOpacity(WorkImages& work, RenderContext& context);

}  // namespace ornalume
