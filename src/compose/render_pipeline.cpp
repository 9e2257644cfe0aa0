// SPDX-License-Identifier: MIT
#include "compose/render_pipeline.h"

#include <algorithm>

#include "compose/blend.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/png_codec.h"
#include "compose/logo_scale.h"
#include "compose/placement.h"
#include "compose/plan_executor.h"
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

PreparedLogo PrepareLogo(WorkImages& work, const LibraryView& library, const CompositionPlan& plan,
                         int threads) {
  PreparedLogo prepared;
  const LogoRef logo = plan.logo.logo;
  if (logo <= 0 || plan.logo.position < 0)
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

  const Rect& place = plan.place;
  const LogoSize size =
      ScaledLogoSize(work.Bitmap_Logo.Width(), work.Bitmap_Logo.Height(), place.Width(), plan.logo.scale);
  const int w = size.width;
  const int h = size.height;
  // Tested before resampling, so a logo that cannot be drawn costs no resampling.
  if (!LogoFitsPhoto(place.Width(), place.Height(), w, h))
    return prepared;
  if (!ScaleLogo(work.Bitmap_Logo, work.Mask_Logo, work.LogoHasAlpha, size, threads))
    return prepared;

  prepared.code = kRenderComposed;
  const PlacementArea area =
      LogoReferenceArea(plan.frame, plan.logo.onPhoto, {place.left, place.top}, place.Width(), place.Height(),
                        plan.canvas.width, plan.canvas.height);
  // The position lists hold eight items, so a larger code can only come from outside data:
  // it places nothing, like no selection.
  if (const auto corner = LogoTopLeft(plan.logo.position, area, w, h))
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

PreparedTextMark PrepareTextMarkFor(const WorkImages& work, RenderContext& context, const LibraryView&,
                                    const CompositionPlan& plan) {
  if (!plan.text || !context.Text.Active() || context.TextContent.empty())
    return {};
  const Rect& place = plan.place;
  const PlacementArea area =
      LogoReferenceArea(plan.frame, plan.logo.onPhoto, {place.left, place.top}, place.Width(), place.Height(),
                        plan.canvas.width, plan.canvas.height);
  if (!context.Fonts)
    context.Fonts = std::make_unique<TextRenderer>();
  if (work.LibraryColour) {
    // The mark's colour is an sRGB number: in a photo kept in its own space it would shift.
    TextMark mark = context.Text;
    mark.Colour = work.LibraryColour->Convert(mark.Colour);
    return PrepareTextMark(*context.Fonts, mark, context.TextContent, place.Width(), place.Height(), area);
  }
  return PrepareTextMark(*context.Fonts, context.Text, context.TextContent, place.Width(), place.Height(),
                         area);
}

int RenderPhoto(WorkImages& work, RenderContext& context, const LibraryView& library, FrameRef frame,
                LogoRef logo, LogoPosition position, bool onPhoto) {
  PlanInput input;
  input.frame = frame;
  input.upright = {work.Bitmap_Image.Width(), work.Bitmap_Image.Height()};
  input.logo = {logo, position, onPhoto, context.LogoScale};
  input.text = context.Text.Active();
  PlanExecutor executor(work, context, library);
  return executor.Run(MakeCompositionPlan(library, input), work.Bitmap_Image);
}

}  // namespace ornalume
