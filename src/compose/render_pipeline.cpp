// SPDX-License-Identifier: MIT
#include "compose/render_pipeline.h"

#include <algorithm>

#include "compose/blend.h"
#include "compose/canvas_render.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/png_codec.h"
#include "compose/compose_bordered.h"
#include "compose/compose_overlay.h"
#include "compose/frame_pieces.h"
#include "compose/logo_scale.h"
#include "compose/placement.h"
#include "platform/ascii_text.h"
#include "platform/file_lookup.h"

namespace ornalume {

namespace {

bool HasPngExtension(const std::string& name) {
  return name.size() >= 4 && EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - 4), ".png");
}

}  // namespace

bool LoadFramePicture(WorkImages& work, const FrameSkin& skin, const std::string& skinFolder) {
  // The definition names its picture as Windows would find it: any letter case, "\" as separator.
  const std::string path = ResolvePathIgnoreCase(skinFolder, skin.SkinFile);
  if (HasPngExtension(skin.SkinFile)) {
    const PngPictureResult png = LoadPngPicture(path, work.Bitmap_Frame, work.Mask_Frame);
    if (!png.result.ok())
      return false;
    work.FrameHasAlpha = png.has_alpha;
  } else {
    work.FrameHasAlpha = false;
    if (!DecodeImage(path, work.Bitmap_Frame).ok())
      return false;
  }
  if (work.LibraryColour)
    work.LibraryColour->Apply(work.Bitmap_Frame);
  return true;
}

int DrawLogo(WorkImages& work, RasterImage& canvas, const LibraryView& library, FrameRef frame, LogoRef logo,
             LogoPosition position, bool onPhoto, int logoScale, int threads) {
  return DrawLogo(work, canvas, library, frame, logo, position, onPhoto,
                  {work.Bitmap_Image.Width(), work.Bitmap_Image.Height()}, logoScale, threads);
}

IntPair PhotoPlaceOf(const LibraryView& library, FrameRef frame, PhotoSize photo) {
  const FrameSkin* skin = library.catalogue ? library.catalogue->Find(frame) : nullptr;
  if (skin == nullptr)
    return {};
  // A canvas places the photo by its layout, not by a fixed point.
  if (skin->SkinType == kSkinCanvas) {
    const auto layout = CanvasLayoutFor(*skin, photo);
    return layout ? IntPair{layout->photo.left, layout->photo.top} : IntPair{};
  }
  return skin->PicDrawPt;
}

PreparedLogo PrepareLogo(WorkImages& work, const LibraryView& library, FrameRef frame, LogoRef logo,
                         LogoPosition position, bool onPhoto, PhotoSize photo, PhotoSize canvas,
                         int logoScale, int threads) {
  PreparedLogo prepared;
  if (logo <= 0 || position < 0)
    return prepared;
  prepared.code = kRenderLogoFailed;
  if (library.logos == nullptr || static_cast<size_t>(logo) >= library.logos->size())
    return prepared;
  // Found again by name, so a logo file that went away since the list was made is noticed here.
  const auto path =
      FindInFolderIgnoreCase(library.logoFolder, (*library.logos)[static_cast<size_t>(logo)].name + ".PNG");
  if (!path)
    return prepared;
  const PngPictureResult png = LoadPngPicture(*path, work.Bitmap_Logo, work.Mask_Logo);
  if (!png.result.ok())
    return prepared;
  work.LogoHasAlpha = png.has_alpha;
  if (work.LibraryColour)
    work.LibraryColour->Apply(work.Bitmap_Logo);

  const LogoSize size =
      ScaledLogoSize(work.Bitmap_Logo.Width(), work.Bitmap_Logo.Height(), photo.width, logoScale);
  const int w = size.width;
  const int h = size.height;
  // Tested before resampling, so a logo that cannot be drawn costs no resampling.
  if (!LogoFitsPhoto(photo.width, photo.height, w, h))
    return prepared;
  if (!ScaleLogo(work.Bitmap_Logo, work.Mask_Logo, work.LogoHasAlpha, size, threads))
    return prepared;

  prepared.code = kRenderComposed;
  const PlacementArea area = LogoReferenceArea(frame, onPhoto, PhotoPlaceOf(library, frame, photo),
                                               photo.width, photo.height, canvas.width, canvas.height);
  // The position lists hold eight items, so a larger code can only come from outside data:
  // it places nothing, like no selection.
  if (const auto corner = LogoTopLeft(position, area, w, h))
    prepared.place = Rect{corner->x, corner->y, corner->x + w, corner->y + h};
  return prepared;
}

void PlaceLogo(const WorkImages& work, RasterImage& canvas, Rect place) {
  if (work.LogoHasAlpha) {
    BlendWithMask(canvas, place, work.Bitmap_Logo, {0, 0, place.Width(), place.Height()}, work.Mask_Logo);
  } else {
    canvas.Draw(work.Bitmap_Logo, place.left, place.top);
  }
}

int DrawLogo(WorkImages& work, RasterImage& canvas, const LibraryView& library, FrameRef frame, LogoRef logo,
             LogoPosition position, bool onPhoto, PhotoSize photo, int logoScale, int threads) {
  const PreparedLogo prepared = PrepareLogo(work, library, frame, logo, position, onPhoto, photo,
                                            {canvas.Width(), canvas.Height()}, logoScale, threads);
  if (prepared.place)
    PlaceLogo(work, canvas, *prepared.place);
  return prepared.code;
}

PreparedTextMark PrepareTextMarkFor(const WorkImages& work, RenderContext& context,
                                    const LibraryView& library, FrameRef frame, bool onPhoto, PhotoSize photo,
                                    PhotoSize canvas) {
  if (!context.Text.Active() || context.TextContent.empty() || frame == kFrameUnassigned)
    return {};
  const PlacementArea area = LogoReferenceArea(frame, onPhoto, PhotoPlaceOf(library, frame, photo),
                                               photo.width, photo.height, canvas.width, canvas.height);
  if (!context.Fonts)
    context.Fonts = std::make_unique<TextRenderer>();
  if (work.LibraryColour) {
    // The mark's colour is an sRGB number: in a photo kept in its own space it would shift.
    TextMark mark = context.Text;
    mark.Colour = work.LibraryColour->Convert(mark.Colour);
    return PrepareTextMark(*context.Fonts, mark, context.TextContent, photo.width, photo.height, area);
  }
  return PrepareTextMark(*context.Fonts, context.Text, context.TextContent, photo.width, photo.height, area);
}

// The logo, then the text watermark over it.
int DrawLogoAndText(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                    LogoRef logo, LogoPosition position, bool onPhoto, PhotoSize photo) {
  RasterImage& canvas = context.CompositionCanvas;
  const int code = DrawLogo(work, canvas, library, frame, logo, position, onPhoto, photo, context.LogoScale,
                            context.Resample.Threads);
  const PreparedTextMark text =
      PrepareTextMarkFor(work, context, library, frame, onPhoto, photo, {canvas.Width(), canvas.Height()});
  PlaceTextMark(canvas, text, 0, canvas.Height());
  return code;
}

int RenderPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                LogoRef logo, LogoPosition position, bool onPhoto) {
  context.Band.Settle();
  RasterImage& canvas = context.CompositionCanvas;
  const RasterImage& photo = work.Bitmap_Image;
  const FrameSkin* skin =
      (frame > 0 && library.catalogue != nullptr) ? library.catalogue->Find(frame) : nullptr;
  if (frame > 0) {
    // A reference past the catalogue cannot come from the tree; treat it like an unloadable frame.
    if (skin == nullptr)
      return kRenderFrameFailed;
    if (skin->SkinType == kSkinCanvas)
      return RenderCanvasPhoto(work, context, library, frame, logo, position, onPhoto);
    const int64_t width = int64_t{photo.Width()} + skin->ExtraSpace.first;
    const int64_t height = int64_t{photo.Height()} + skin->ExtraSpace.second;
    // A definition whose extra space shrinks the canvas to nothing (or beyond what we hold)
    // cannot be composed; it fails like a frame whose picture is missing.
    if (!PixelCountAllowed(width, height) ||
        !canvas.Resize(static_cast<int>(width), static_cast<int>(height))) {
      return kRenderFrameFailed;
    }
    canvas.FillAll(kWhite);
    if (!LoadFramePicture(work, *skin, library.skinFolder))
      return kRenderFrameFailed;
    if (skin->Direction == 0) {
      switch (skin->SkinType) {
        case kSkinBordered:
          ComposeBordered(canvas, work.Bitmap_Frame, photo, *skin);
          break;
        case kSkinTransparent:
          if (work.FrameHasAlpha)
            ComposeTransparent(canvas, work.Bitmap_Frame, work.Mask_Frame, photo, *skin);
          break;
        case kSkinTransparentFit:
          // A failed stretch leaves the photo on white without the frame; the logo still follows.
          if (work.FrameHasAlpha) {
            (void)ComposeTransparentFit(canvas, work.Bitmap_Frame, work.Mask_Frame, photo, *skin,
                                        context.Resample, &context.Scratch);
          }
          break;
        default:
          break;
      }
    }
    return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto,
                           {photo.Width(), photo.Height()});
  }
  canvas = photo;
  if (frame == kFrameUnassigned)
    return kRenderComposed;
  return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto,
                         {photo.Width(), photo.Height()});
}

std::optional<Rect> PlacedPhotoRect(const LibraryView& library, FrameRef frame, PhotoSize photo) {
  if (frame <= 0)
    return Rect{0, 0, photo.width, photo.height};
  const FrameSkin* skin = library.catalogue != nullptr ? library.catalogue->Find(frame) : nullptr;
  if (skin == nullptr)
    return std::nullopt;
  if (skin->SkinType == kSkinCanvas) {
    // A photo that a pixel shape holds smaller is resampled into its place: it is no place to decode to.
    const auto layout = CanvasLayoutFor(*skin, photo);
    if (!layout || layout->photo.Width() != photo.width || layout->photo.Height() != photo.height)
      return std::nullopt;
    return layout->photo;
  }
  const int64_t width = int64_t{photo.width} + skin->ExtraSpace.first;
  const int64_t height = int64_t{photo.height} + skin->ExtraSpace.second;
  const int64_t x = skin->PicDrawPt.first;
  const int64_t y = skin->PicDrawPt.second;
  if (!PixelCountAllowed(width, height) || x < 0 || y < 0 || x + photo.width > width ||
      y + photo.height > height)
    return std::nullopt;
  return Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + photo.width),
              static_cast<int>(y + photo.height)};
}

bool SizeCanvasForPlacedPhoto(RenderContext& context, const LibraryView& library, FrameRef frame,
                              PhotoSize photo) {
  context.Band.Settle();
  if (frame <= 0)
    return context.CompositionCanvas.Resize(photo.width, photo.height);
  const FrameSkin* skin = library.catalogue != nullptr ? library.catalogue->Find(frame) : nullptr;
  if (skin != nullptr && skin->SkinType == kSkinCanvas) {
    const auto layout = CanvasLayoutFor(*skin, photo);
    return layout && context.CompositionCanvas.Resize(layout->canvasWidth, layout->canvasHeight);
  }
  return skin != nullptr && context.CompositionCanvas.Resize(photo.width + skin->ExtraSpace.first,
                                                             photo.height + skin->ExtraSpace.second);
}

namespace {

// Fills the canvas white around the hole, leaving the hole as it is.
void FillAround(RasterImage& canvas, Rect hole) {
  canvas.Fill({0, 0, canvas.Width(), hole.top}, kWhite);
  canvas.Fill({0, hole.top, hole.left, hole.bottom}, kWhite);
  canvas.Fill({hole.right, hole.top, canvas.Width(), hole.bottom}, kWhite);
  canvas.Fill({0, hole.bottom, canvas.Width(), canvas.Height()}, kWhite);
}

// An opaque piece copy that leaves the hole alone: what the photo drawn afterwards would cover.
void CopyOutside(RasterImage& canvas, const RasterImage& src, const PieceCopy& piece, Rect hole) {
  // The destination rectangle, clipped to the canvas and the source as CopyRectFrom would.
  Rect dest{piece.dx, piece.dy, piece.dx + piece.src.Width(), piece.dy + piece.src.Height()};
  const auto copyPart = [&](Rect part) {
    part.left = std::max(part.left, dest.left);
    part.top = std::max(part.top, dest.top);
    part.right = std::min(part.right, dest.right);
    part.bottom = std::min(part.bottom, dest.bottom);
    if (part.Width() <= 0 || part.Height() <= 0)
      return;
    const Rect from{piece.src.left + (part.left - dest.left), piece.src.top + (part.top - dest.top),
                    piece.src.left + (part.right - dest.left), piece.src.top + (part.bottom - dest.top)};
    canvas.CopyRectFrom(src, from, part.left, part.top);
  };
  constexpr int kFar = 1 << 30;
  copyPart({-kFar, -kFar, kFar, hole.top});
  copyPart({-kFar, hole.top, hole.left, hole.bottom});
  copyPart({hole.right, hole.top, kFar, hole.bottom});
  copyPart({-kFar, hole.bottom, kFar, kFar});
}

}  // namespace

bool ComposeAroundPlacedPhoto(WorkImages& work, RenderContext& context, const LibraryView& library,
                              FrameRef frame, PhotoSize photo) {
  context.Band.Settle();
  context.Backdrop.reset();
  context.Overlay.reset();
  if (frame <= 0)
    return true;
  const FrameSkin* skin = library.catalogue != nullptr ? library.catalogue->Find(frame) : nullptr;
  if (skin != nullptr && skin->SkinType == kSkinCanvas)
    return ComposeCanvasAroundPlacedPhoto(work, context, library, *skin, photo);
  if (skin == nullptr || skin->Direction != 0 ||
      (skin->SkinType != kSkinBordered && skin->SkinType != kSkinTransparent &&
       skin->SkinType != kSkinTransparentFit))
    return false;
  const std::optional<Rect> hole = PlacedPhotoRect(library, frame, photo);
  if (!hole || !LoadFramePicture(work, *skin, library.skinFolder))
    return false;
  RasterImage& canvas = context.CompositionCanvas;
  if (skin->SkinType == kSkinBordered) {
    FillAround(canvas, *hole);
    ForEachBorderPiece(*skin, work.Bitmap_Frame.Width(), work.Bitmap_Frame.Height(), canvas.Width(),
                       canvas.Height(),
                       [&](const PieceCopy& piece) { CopyOutside(canvas, work.Bitmap_Frame, piece, *hole); });
    return true;
  }
  // An overlay goes over the photo, so it waits for the photo's rows; only the frame picture is
  // made ready here (stretched once for the whole canvas), and the white around the photo.
  std::optional<OverlayRows> overlay;
  if (!work.FrameHasAlpha) {
    overlay = OverlayRows{{}, true};
  } else if (skin->SkinType == kSkinTransparent) {
    overlay = TransparentOverlayRows(work.Bitmap_Frame, *skin, canvas.Width(), canvas.Height());
  } else {
    // A stretch that fails leaves the frame picture unusable: the whole road (RenderPlacedPhoto)
    // loads it again and makes the picture without the frame, as it always has.
    overlay = TransparentFitOverlayRows(work.Bitmap_Frame, work.Mask_Frame, canvas.Width(), canvas.Height(),
                                        context.Resample, &context.Scratch);
    if (!overlay)
      return false;
  }
  FillAround(canvas, *hole);
  context.Overlay = std::move(overlay);
  return true;
}

void FinishPlacedRows(WorkImages& work, RenderContext& context, int begin, int end) {
  context.Band.WaitFor(begin, end);
  if (context.Backdrop)
    context.Backdrop->RoundCorners(context.CompositionCanvas, begin, end);
  if (context.Overlay) {
    BlendOverlayRows(context.CompositionCanvas, *context.Overlay, work.Bitmap_Frame, work.Mask_Frame, begin,
                     end);
    // A stretched frame picture is as large as the canvas: what is blended goes back as the
    // canvas rows do, so the two are not held whole side by side.
    ReleaseBlendedRows(*context.Overlay, work.Bitmap_Frame, work.Mask_Frame, end);
  }
}

int RenderPlacedPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                      PhotoSize photo, LogoRef logo, LogoPosition position, bool onPhoto) {
  context.Band.Settle();
  RasterImage& canvas = context.CompositionCanvas;
  if (frame <= 0) {
    if (frame == kFrameUnassigned)
      return kRenderComposed;
    return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto, photo);
  }
  const FrameSkin& skin = *library.catalogue->Find(frame);
  if (skin.SkinType == kSkinCanvas)
    return RenderCanvasPlacedPhoto(work, context, library, frame, photo, logo, position, onPhoto);
  const Rect hole = *PlacedPhotoRect(library, frame, photo);
  if (skin.Direction == 0 && skin.SkinType == kSkinBordered) {
    if (!ComposeAroundPlacedPhoto(work, context, library, frame, photo)) {
      canvas.FillAll(kWhite);
      return kRenderFrameFailed;
    }
    return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto, photo);
  }
  FillAround(canvas, hole);
  if (!LoadFramePicture(work, skin, library.skinFolder)) {
    canvas.FillAll(kWhite);
    return kRenderFrameFailed;
  }
  bool photoShown = false;
  if (skin.Direction == 0) {
    switch (skin.SkinType) {
      case kSkinTransparent:
        if (work.FrameHasAlpha) {
          ComposeTransparentOverPlacedPhoto(canvas, work.Bitmap_Frame, work.Mask_Frame, skin);
          photoShown = true;
        }
        break;
      case kSkinTransparentFit:
        if (work.FrameHasAlpha) {
          (void)ComposeTransparentFitOverPlacedPhoto(canvas, work.Bitmap_Frame, work.Mask_Frame,
                                                     context.Resample, &context.Scratch);
          photoShown = true;
        }
        break;
      default:
        break;
    }
  }
  // Kinds that compose nothing leave the canvas white, the photo's place included.
  if (!photoShown)
    canvas.Fill(hole, kWhite);
  return DrawLogoAndText(work, context, library, frame, logo, position, onPhoto, photo);
}

}  // namespace ornalume
