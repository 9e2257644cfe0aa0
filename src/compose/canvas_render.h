// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "compose/canvas_layout.h"
#include "compose/render_pipeline.h"
#include "compose/work_images.h"

namespace ornalume {

// The canvas frame's steps of the render pipeline (kind 3); render_pipeline.cpp hands a canvas
// frame to these and keeps the other kinds.

// The layout of the frame around a photo of the given size; nullopt when the canvas would be too
// large to hold.
std::optional<CanvasLayout> CanvasLayoutFor(const FrameSkin& skin, PhotoSize photo);

// Bitmap_Image on its canvas: background, shadow, the photo with its corners and opacity, caption
// band, then the logo. A photo too large for a pixel shape is resampled into its place.
int RenderCanvasPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                      LogoRef logo, LogoPosition position, bool onPhoto);

// Everything but the photo on a canvas sized for it, before the photo is there: only for a
// background that does not come from the photo. Keeps the backdrop in context.Backdrop, whose
// corners FinishPlacedRows rounds as the photo's rows arrive. False for other backgrounds.
// work gives the photo's colour space (LibraryColour) only.
bool ComposeCanvasAroundPlacedPhoto(const WorkImages& work, RenderContext& context,
                                    const LibraryView& library, const FrameSkin& skin, PhotoSize photo);

// The photo lies at its place on the sized canvas (decoded there): everything else, as
// RenderCanvasPhoto would draw it.
int RenderCanvasPlacedPhoto(WorkImages& work, RenderContext& context, const LibraryView& library,
                            FrameRef frame, PhotoSize photo, LogoRef logo, LogoPosition position,
                            bool onPhoto);

// The opacity plane of Bitmap_Image as its file holds it (turned and sized like the photo), or
// nullptr when it has none. Read once per photo and kept in the work images.
const AlphaMask* CanvasPhotoOpacity(WorkImages& work, RenderContext& context);

}  // namespace ornalume
