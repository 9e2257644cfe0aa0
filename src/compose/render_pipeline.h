// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compose/composition_plan.h"
#include "compose/work_images.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"

namespace ornalume {

// Result codes of a render.
enum RenderCode : int {
  kRenderComposed = 0,     // composed; the logo was drawn or none was wanted
  kRenderFrameFailed = 1,  // the frame picture could not be loaded: the canvas is white
  kRenderLogoFailed = 10,  // the composition stands, the logo was not drawn
};

// Loads the frame picture of `skin` into Bitmap_Frame (and Mask_Frame for a PNG with alpha).
// Returns true when the picture is loaded. A ".PNG" (any case) goes through the PNG loader with its alpha;
// anything else through the photo reader, without alpha.
[[nodiscard]] bool LoadFramePicture(WorkImages& work, const FrameSkin& skin, const std::string& skinFolder);

// PrepareLogo loads and scales the plan's logo and finds its place on the plan's canvas (no place
// when nothing is to be drawn); PlaceLogo draws it there once the rows under it are final. The
// photo's size (for the fit test, the on-photo area and the logo's share of the photo's width) is
// the size it is drawn at. With a logo scale the logo is first resampled to that percentage of
// the photo's width; placement and the fit test then use the scaled size.
struct PreparedLogo {
  int code = kRenderComposed;  // kRenderComposed, or kRenderLogoFailed
  std::optional<Rect> place;
};
PreparedLogo PrepareLogo(WorkImages& work, const LibraryView& library, const CompositionPlan& plan,
                         int threads);
void PlaceLogo(const WorkImages& work, RasterImage& canvas, Rect place);

// The text watermark of the context (Text, TextContent) laid out for the plan's canvas, its
// reference area found as the logo's (see LogoReferenceArea); empty when there is no text. Drawn
// after the logo with PlaceTextMark. Its colour is taken into the photo's space when
// work.LibraryColour is set.
PreparedTextMark PrepareTextMarkFor(const WorkImages& work, RenderContext& context,
                                    const LibraryView& library, const CompositionPlan& plan);

// Turns Bitmap_Image into the finished picture in context.CompositionCanvas by its plan (the
// photo at its own size, the context's logo scale and text): sized for the frame, the frame
// composed, logo placed, then the text watermark. Frame -1 gives the bare photo without a logo or
// text; frame 0 the photo with its logo and text.
int RenderPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                LogoRef logo, LogoPosition position, bool onPhoto);

}  // namespace ornalume
