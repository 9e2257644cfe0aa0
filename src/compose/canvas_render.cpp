// SPDX-License-Identifier: MIT
#include "compose/canvas_render.h"

#include <string>

#include "compose/canvas_backdrop.h"
#include "compose/canvas_caption.h"
#include "compose/photo_loader.h"
#include "compose/photo_opacity.h"
#include "compose/resample_work_image.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"

namespace ornalume {

namespace {

const FrameSkin& SkinOf(const LibraryView& library, FrameRef frame) {
  return *library.catalogue->Find(frame);
}

// The definition's colours are sRGB numbers; a photo kept in its own space gets them in that
// space, converted once per photo. The photo's own pixels (blur, average) are never converted.
CanvasDesign DesignInPhotoSpace(const CanvasDesign& design, const ColourTransform& colour) {
  const auto convert = [&colour](RgbColour& c) {
    const Bgr bgr = colour.Convert({c.b, c.g, c.r});
    c = {bgr.r, bgr.g, bgr.b};
  };
  CanvasDesign converted = design;
  convert(converted.colour);
  convert(converted.shadowColour);
  convert(converted.dividerColour);
  for (CaptionGroup& group : converted.groups)
    for (CaptionLine& line : group.lines)
      convert(line.colour);
  return converted;
}

// The band's texts and badge; drawn before or after the photo alike, as the band never
// overlaps it.
void DrawBand(RenderContext& context, const LibraryView& library, const CanvasDesign& design,
              const CanvasLayout& layout, const ColourTransform* colour) {
  if (layout.band.Height() <= 0)
    return;
  const PhotoOrigin& origin = context.Origin;
  PhotoMetadata metadata = context.Caption.MetadataOf(origin.path);
  // {Width} and {Height} are the photo's as loaded and turned, as for the text watermark.
  if (origin.width > 0 && origin.height > 0) {
    metadata.width = origin.width;
    metadata.height = origin.height;
  }
  const std::string makers = ResolvePathIgnoreCase(library.logoFolder, "makers") + kFolderSeparator;
  DrawCaptionBand(context.CompositionCanvas, design, layout, metadata, context.Fields, context.Caption.Text(),
                  makers, colour, context.Resample.Threads);
}

// The design to draw with: the frame's own, or its copy in the photo's space held in `converted`.
const CanvasDesign& DesignFor(const WorkImages& work, const FrameSkin& skin,
                              std::optional<CanvasDesign>& converted) {
  if (!work.LibraryColour)
    return skin.Canvas;
  converted = DesignInPhotoSpace(skin.Canvas, *work.LibraryColour);
  return *converted;
}

const ColourTransform* ColourOf(const WorkImages& work) {
  return work.LibraryColour ? &*work.LibraryColour : nullptr;
}

}  // namespace

std::optional<CanvasLayout> CanvasLayoutFor(const FrameSkin& skin, PhotoSize photo) {
  return LayOutCanvas(skin.Canvas, {photo.width, photo.height});
}

const AlphaMask* CanvasPhotoOpacity(WorkImages& work, RenderContext& context) {
  const PhotoOrigin& origin = context.Origin;
  const RasterImage& photo = work.Bitmap_Image;
  if (origin.path.empty() || !MayCarryOpacity(origin.path)) {
    work.ImageHasAlpha = false;
    work.ImageAlphaKey.clear();
    return nullptr;
  }
  // The preview renders one photo many times (another logo, another frame): its plane is read once.
  const std::string key = origin.path + '\n' + std::to_string(FileAgeOf(origin.path)) + '\n' +
                          std::to_string(origin.rotation) + '\n' + std::to_string(photo.Width()) + 'x' +
                          std::to_string(photo.Height());
  if (key != work.ImageAlphaKey) {
    work.ImageAlphaKey = key;
    AlphaMask& mask = work.Mask_Image;
    work.ImageHasAlpha = LoadPhotoOpacity(origin.path, mask) && TurnOpacity(mask, origin.rotation);
    // A photo shrunk by the run takes its plane along, resampled the same way.
    if (work.ImageHasAlpha && (mask.Width() != photo.Width() || mask.Height() != photo.Height())) {
      work.ImageHasAlpha =
          ResampleWorkImage(mask, photo.Width(), photo.Height(), context.Resample, &context.Scratch);
    }
  }
  return work.ImageHasAlpha ? &work.Mask_Image : nullptr;
}

int RenderCanvasPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                      LogoRef logo, LogoPosition position, bool onPhoto) {
  const FrameSkin& skin = SkinOf(library, frame);
  std::optional<CanvasDesign> converted;
  const CanvasDesign& design = DesignFor(work, skin, converted);
  context.Backdrop.reset();
  const RasterImage& photo = work.Bitmap_Image;
  const std::optional<CanvasLayout> layout = CanvasLayoutFor(skin, {photo.Width(), photo.Height()});
  RasterImage& canvas = context.CompositionCanvas;
  if (!layout || !canvas.Resize(layout->canvasWidth, layout->canvasHeight))
    return kRenderFrameFailed;
  const AlphaMask* alpha = CanvasPhotoOpacity(work, context);
  // A pixel shape may hold the photo smaller than it is: a copy is resampled into its place.
  const RasterImage* placed = &photo;
  RasterImage shrunk;
  AlphaMask shrunkAlpha;
  const Rect& place = layout->photo;
  if (place.Width() != photo.Width() || place.Height() != photo.Height()) {
    shrunk = photo;
    if (!ResampleWorkImage(shrunk, place.Width(), place.Height(), context.Resample, &context.Scratch)) {
      canvas.FillAll(kWhite);
      return kRenderFrameFailed;
    }
    placed = &shrunk;
    if (alpha != nullptr) {
      shrunkAlpha = *alpha;
      alpha =
          ResampleWorkImage(shrunkAlpha, place.Width(), place.Height(), context.Resample, &context.Scratch)
              ? &shrunkAlpha
              : nullptr;
    }
  }
  CanvasBackdrop backdrop =
      CanvasBackdrop::NeedsPhoto(design)
          ? CanvasBackdrop(design, *layout, *placed, {0, 0, place.Width(), place.Height()}, alpha)
          : CanvasBackdrop(design, *layout);
  if (alpha != nullptr)
    backdrop.LeaveOutShadow();
  backdrop.PaintAround(canvas);
  backdrop.DrawPhoto(canvas, *placed, alpha);
  DrawBand(context, library, design, *layout, ColourOf(work));
  return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto,
                         {place.Width(), place.Height()});
}

bool ComposeCanvasAroundPlacedPhoto(const WorkImages& work, RenderContext& context,
                                    const LibraryView& library, const FrameSkin& skin, PhotoSize photo) {
  context.Backdrop.reset();
  if (CanvasBackdrop::NeedsPhoto(skin.Canvas))
    return false;
  const std::optional<CanvasLayout> layout = CanvasLayoutFor(skin, photo);
  RasterImage& canvas = context.CompositionCanvas;
  if (!layout || layout->canvasWidth != canvas.Width() || layout->canvasHeight != canvas.Height())
    return false;
  std::optional<CanvasDesign> converted;
  const CanvasDesign& design = DesignFor(work, skin, converted);
  context.Backdrop.emplace(design, *layout);
  context.Backdrop->PaintAround(canvas);
  if (layout->band.Height() > 0) {
    // Drawn beside the decode: the frame's own design lives in the catalogue, a converted one and
    // the transform go along with the band, the rest lives in the context.
    context.Band.Start(
        [&context, library, &own = skin.Canvas, converted = std::move(converted), colour = work.LibraryColour,
         layout = *layout] {
          DrawBand(context, library, converted ? *converted : own, layout, colour ? &*colour : nullptr);
        },
        layout->band.top, layout->band.bottom);
  }
  return true;
}

int RenderCanvasPlacedPhoto(WorkImages& work, RenderContext& context, const LibraryView& library,
                            FrameRef frame, PhotoSize photo, LogoRef logo, LogoPosition position,
                            bool onPhoto) {
  const FrameSkin& skin = SkinOf(library, frame);
  std::optional<CanvasDesign> converted;
  const CanvasDesign& design = DesignFor(work, skin, converted);
  context.Backdrop.reset();
  RasterImage& canvas = context.CompositionCanvas;
  const std::optional<CanvasLayout> layout = CanvasLayoutFor(skin, photo);
  if (!layout) {
    canvas.FillAll(kWhite);
    return kRenderFrameFailed;
  }
  const CanvasBackdrop backdrop = CanvasBackdrop::NeedsPhoto(design)
                                      ? CanvasBackdrop(design, *layout, canvas, layout->photo, nullptr)
                                      : CanvasBackdrop(design, *layout);
  backdrop.PaintAround(canvas);
  backdrop.RoundCorners(canvas, 0, canvas.Height());
  DrawBand(context, library, design, *layout, ColourOf(work));
  return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto, photo);
}

}  // namespace ornalume
