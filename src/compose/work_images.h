// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "compose/canvas_caption.h"
#include "compose/colour_profile.h"
#include "compose/raster.h"
#include "compose/resample_work_image.h"
#include "compose/text/text_mark.h"
#include "compose/text/text_render.h"

namespace ornalume {

// The long-lived pictures one composer works on. The preview and a batch run each own a set, so
// neither disturbs the other. Every picture starts at 1 x 1; a mask is valid only while its
// has-alpha flag is true.
struct WorkImages {
  RasterImage Bitmap_Image;  // the photo being previewed or processed
  RasterImage Bitmap_Frame;  // the picture of the frame being composed
  RasterImage Bitmap_Logo;   // the logo being drawn
  AlphaMask Mask_Frame;      // opacity of Bitmap_Frame
  AlphaMask Mask_Logo;       // opacity of Bitmap_Logo
  bool FrameHasAlpha = false;
  bool LogoHasAlpha = false;
  // Set while the photo stays in its own colour space: frame pictures, logos and badges, drawn in
  // sRGB, are converted into it as they load, and colours given as numbers (text, canvas frames)
  // once per photo. Unset, they are used as they are.
  std::optional<ColourTransform> LibraryColour;
  // The opacity of Bitmap_Image, read from its file for canvas frames only (photos are decoded
  // without it); valid while ImageHasAlpha. ImageAlphaKey names what it was read for.
  AlphaMask Mask_Image;
  bool ImageHasAlpha = false;
  std::string ImageAlphaKey;
};

// Where the photo in Bitmap_Image came from, for what a canvas frame reads from its file.
struct PhotoOrigin {
  std::string path;  // empty: not known, and nothing is read
  int rotation = 0;  // the quarter turns (rotation code) applied after the decode
  // The photo's size as loaded and turned, before any resizing or reduced decode, for {Width}
  // and {Height}; 0 x 0: the size its file records.
  int width = 0;
  int height = 0;
};

// Where a composition goes and how it resamples: the preview keeps one beside its view, a batch
// run makes its own with the run's filter choice.
struct RenderContext {
  RasterImage CompositionCanvas;
  ResampleSettings Resample;
  ResampleScratch Scratch;
  // Logo width in percent of the photo's width ("LogoScale"); 0 draws the logo at its own size.
  int LogoScale = 0;
  // The text watermark and its text for the photo being composed, drawn after the logo; none
  // while either is empty.
  TextMark Text;
  std::string TextContent;
  // Draws the text; made on first use and kept with its fonts from photo to photo.
  std::unique_ptr<TextRenderer> Fonts;
  PhotoOrigin Origin;
  // Fixed texts for fields, replacing what the photo says, in a canvas frame's captions.
  FieldOverrides Fields;
  // The photo's own data and the text renderer for canvas frames' caption bands.
  CaptionSource Caption;
  // A caption band being drawn while the photo decodes. Last, so that it settles before the rest
  // goes away.
  BandTask Band;
};

}  // namespace ornalume
