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

}  // namespace

void DrawCanvasBand(RenderContext& context, const LibraryView& library, const CanvasDesign& design,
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

const CanvasDesign& CanvasDesignFor(const WorkImages& work, const FrameSkin& skin,
                                    std::optional<CanvasDesign>& converted) {
  if (!work.LibraryColour)
    return skin.Canvas;
  converted = DesignInPhotoSpace(skin.Canvas, *work.LibraryColour);
  return *converted;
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

}  // namespace ornalume
