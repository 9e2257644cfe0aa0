// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compose/work_images.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"

namespace ornalume {

// What a render reads from the frame and logo library. The caller owns all of it.
struct LibraryView {
  const FrameCatalogue* catalogue = nullptr;
  std::string skinFolder;  // ends in the separator
  std::string logoFolder;  // ends in the separator
  const std::vector<LogoEntry>* logos = nullptr;
};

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

struct PhotoSize {
  int width = 0;
  int height = 0;
};

// Draws the logo on the canvas; kRenderComposed or kRenderLogoFailed. The photo's size (for the
// fit test, the on-photo area and the logo's share of the photo's width) is Bitmap_Image's, or
// the one given. With logoScale > 0 the logo is first resampled to that percentage of the
// photo's width; placement and the fits test then use the scaled size.
int DrawLogo(WorkImages& work, RasterImage& canvas, const LibraryView& library, FrameRef frame, LogoRef logo,
             LogoPosition position, bool onPhoto, int logoScale = 0, int threads = 1);
int DrawLogo(WorkImages& work, RasterImage& canvas, const LibraryView& library, FrameRef frame, LogoRef logo,
             LogoPosition position, bool onPhoto, PhotoSize photo, int logoScale = 0, int threads = 1);

// Where the photo's top-left corner lies on the frame's canvas: PicDrawPt, or a canvas frame's
// layout; (0, 0) without a frame.
IntPair PhotoPlaceOf(const LibraryView& library, FrameRef frame, PhotoSize photo);

// DrawLogo in two steps, for a canvas whose rows are not all there yet: PrepareLogo loads and
// scales the logo and finds its place on a canvas of the given size (the code is DrawLogo's; no
// place when nothing is to be drawn), PlaceLogo draws it there once the rows under it are final.
struct PreparedLogo {
  int code = kRenderComposed;
  std::optional<Rect> place;
};
PreparedLogo PrepareLogo(WorkImages& work, const LibraryView& library, FrameRef frame, LogoRef logo,
                         LogoPosition position, bool onPhoto, PhotoSize photo, PhotoSize canvas,
                         int logoScale, int threads);
void PlaceLogo(const WorkImages& work, RasterImage& canvas, Rect place);

// The text watermark of the context (Text, TextContent) laid out for a canvas, its reference
// area found as the logo's (see LogoReferenceArea); empty when there is no text. Drawn after the
// logo with PlaceTextMark. Its colour is taken into the photo's space when work.LibraryColour is set.
PreparedTextMark PrepareTextMarkFor(const WorkImages& work, RenderContext& context,
                                    const LibraryView& library, FrameRef frame, bool onPhoto, PhotoSize photo,
                                    PhotoSize canvas);

// Turns Bitmap_Image into the finished picture in context.CompositionCanvas: sized for the frame,
// filled white, frame composed by its kind, logo placed, then the text watermark. Frame -1 gives
// the bare photo without a logo or text; frame 0 the photo with its logo and text.
int RenderPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                LogoRef logo, LogoPosition position, bool onPhoto);

// A photo may be decoded straight into its place on the canvas instead of into Bitmap_Image.
// PlacedPhotoRect gives that place for the frame, or nullopt when the photo would not lie wholly
// on the canvas (then it goes the usual way); SizeCanvasForPlacedPhoto sizes the canvas before
// the decode; RenderPlacedPhoto then finishes the picture with the same bytes as RenderPhoto of
// that photo: white around the photo, the frame (bordered pieces skip the photo's place, since
// the photo would be drawn over them), the logo.
std::optional<Rect> PlacedPhotoRect(const LibraryView& library, FrameRef frame, PhotoSize photo);
[[nodiscard]] bool SizeCanvasForPlacedPhoto(RenderContext& context, const LibraryView& library,
                                            FrameRef frame, PhotoSize photo);
int RenderPlacedPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                      PhotoSize photo, LogoRef logo, LogoPosition position, bool onPhoto);
// For a frame whose drawing does not depend on the photo (none, a bordered one, or a canvas on a
// colour) or that goes over it (an overlay), draws on the sized canvas everything RenderPlacedPhoto
// draws but the photo's place, an overlay and the logo, before the photo is there; the logo then
// follows with PrepareLogo and PlaceLogo. False for other frames, or when the frame picture cannot
// be loaded or stretched (RenderPlacedPhoto then does the whole). Canvas rows the photo has reached
// must then pass FinishPlacedRows before they are final.
[[nodiscard]] bool ComposeAroundPlacedPhoto(WorkImages& work, RenderContext& context,
                                            const LibraryView& library, FrameRef frame, PhotoSize photo);
// After ComposeAroundPlacedPhoto: makes canvas rows [begin, end) final once the photo's rows in
// them are there (a canvas frame rounds the photo's corners over its background, an overlay frame
// is laid over them from work's frame picture; a stretched one gives its blended rows back, so the
// frame picture is loaded again before any other use). Each row once, in order, before the logo is
// placed on it.
void FinishPlacedRows(WorkImages& work, RenderContext& context, int begin, int end);

// The logo, then the context's text watermark over it, as every road finishes a picture; the
// logo's code.
int DrawLogoAndText(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                    LogoRef logo, LogoPosition position, bool onPhoto, PhotoSize photo);

}  // namespace ornalume
