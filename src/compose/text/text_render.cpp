// SPDX-License-Identifier: MIT
#include "compose/text/text_render.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "compose/blend.h"

namespace ornalume {

namespace {

// Unhinted outlines at fractional positions: the text is scaled with the photo, so the shapes of
// the font win over crispness at one size; embedded bitmaps (CJK fonts carry some for small
// sizes) would be neither anti-aliased nor of the size asked for.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
// Upper bound for the em size in pixels, applied in TextPixelSize and again in Render to any size
// a caller passes.
constexpr double kLargestPixelSize = 8192;

// Code points of UTF-8 text; a byte that does not begin a valid sequence becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    char32_t cp = c;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else if (c >= 0x80) {
      // Continuation bytes 80–BF and the leads C0–C1 and F5–FF start nothing.
      extra = 4;  // never valid
    }
    // All the continuation bytes must exist before the loop reads them.
    bool valid = extra < 4 && i + extra < s.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      valid = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    valid = valid && !(extra == 2 && cp < 0x800) && !(extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) &&
            !(cp >= 0xD800 && cp <= 0xDFFF);
    out.push_back(valid ? cp : char32_t{0xFFFD});
    i += valid ? extra + 1 : 1;
  }
  return out;
}

// One font fontconfig offers for a style, in its order of preference.
struct Candidate {
  std::string file;
  int index = 0;
  FcCharSet* charset = nullptr;  // owned
  // The font's own weight; Render adds a synthetic bold when bold is asked and this weight is
  // below demibold.
  int weight = FC_WEIGHT_REGULAR;
};

struct OpenFace {
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  // SetSize compares against this to skip a resize, since the glyphs of every run and of both
  // drawing passes go through it.
  FT_F26Dot6 size = 0;  // the char size set last
};

// A glyph laid out: its font, id and pen position (26.6, y down, baseline of line 0 at 0).
struct PlacedGlyph {
  OpenFace* font = nullptr;
  unsigned id = 0;
  FT_Pos x = 0;
  FT_Pos y = 0;
  FT_Pos embolden = 0;  // outline strength of a synthetic bold, 0 for none
};

// Whole pixels from 26.6, rounding toward minus infinity for negatives too: -1 → -1, -64 → -1, -65
// → -2. CeilPixel mirrors it: 65 → 2.
FT_Pos FloorPixel(FT_Pos v) {
  return v >= 0 ? v / 64 : -((-v + 63) / 64);
}
FT_Pos CeilPixel(FT_Pos v) {
  return -FloorPixel(-v);
}

// Three box blurs of radius r, close to a Gaussian of sigma ~ r.
void BoxBlur(std::vector<uint16_t>& plane, int width, int height, int r) {
  // Each pass runs a sliding sum along every row, then every column, adding the entering sample
  // and dropping the leaving one. Samples outside the plane count as zero, so edges fade. Averages
  // are rounded to nearest.
  if (r <= 0)
    return;
  // Results go here first, so the running sum keeps reading unblurred samples of the same row or
  // column.
  std::vector<uint16_t> line(static_cast<size_t>(std::max(width, height)));
  const int span = 2 * r + 1;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) {
      uint16_t* row = plane.data() + static_cast<size_t>(y) * width;
      int sum = 0;
      for (int x = -r; x <= r; ++x)
        sum += (x >= 0 && x < width) ? row[x] : 0;
      for (int x = 0; x < width; ++x) {
        line[static_cast<size_t>(x)] = static_cast<uint16_t>((sum + span / 2) / span);
        const int out = x - r;
        const int in = x + r + 1;
        sum += (in < width ? row[in] : 0) - (out >= 0 ? row[out] : 0);
      }
      std::copy_n(line.begin(), width, row);
    }
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      const auto at = [&](int y) {
        return (y >= 0 && y < height) ? plane[static_cast<size_t>(y) * width + x] : 0;
      };
      for (int y = -r; y <= r; ++y)
        sum += at(y);
      for (int y = 0; y < height; ++y) {
        line[static_cast<size_t>(y)] = static_cast<uint16_t>((sum + span / 2) / span);
        sum += at(y + r + 1) - at(y - r);
      }
      for (int y = 0; y < height; ++y)
        plane[static_cast<size_t>(y) * width + x] = line[static_cast<size_t>(y)];
    }
  }
}

}  // namespace

// The caches live as long as the renderer: candidate lists per family and weight, and opened faces
// shared by every style that lists the same file and index.
struct TextRenderer::Impl {
  FT_Library library = nullptr;
  std::map<std::string, std::vector<Candidate>> candidates;  // by family and weight
  std::map<std::pair<std::string, int>, OpenFace> faces;     // by file and index

  // A failed init leaves library null; Face then opens nothing, and Render returns empty pictures.
  Impl() {
    if (FT_Init_FreeType(&library) != 0)
      library = nullptr;
  }
  // HarfBuzz fonts go before their faces, and all faces go before the library that created them.
  ~Impl() {
    for (auto& [key, face] : faces) {
      if (face.hb != nullptr)
        hb_font_destroy(face.hb);
      if (face.face != nullptr)
        FT_Done_Face(face.face);
    }
    for (auto& [key, list] : candidates) {
      for (Candidate& c : list)
        FcCharSetDestroy(c.charset);
    }
    if (library != nullptr)
      FT_Done_FreeType(library);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // A list is built once per key and kept even when empty, so a family that matches nothing is not
  // searched again. The returned reference stays valid because std::map does not move its
  // elements.
  const std::vector<Candidate>& CandidatesFor(const TextStyle& style) {
    const std::string key = style.family + (style.bold ? "\n1" : "\n0");
    if (auto it = candidates.find(key); it != candidates.end())
      return it->second;
    std::vector<Candidate>& list = candidates[key];
    // The family is read as a fontconfig pattern, so it may carry properties after a colon. When
    // parsing gives nothing, an empty pattern lets the defaults choose.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(style.family.c_str()));
    if (pattern == nullptr)
      pattern = FcPatternCreate();
    if (pattern == nullptr)
      return list;
    if (style.bold)
      FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Only scalable fonts are wanted. The substitutions fill in configured and default values
    // before FcFontSort orders the fonts by closeness, trimming those that add no characters.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    if (set != nullptr) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* charset = nullptr;
        FcBool scalable = FcFalse;
        int index = 0;
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
          continue;
        // A font without a scalable property is kept; only an explicit non-scalable one is
        // dropped.
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
          continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        list.push_back({reinterpret_cast<const char*>(file), index, FcCharSetCopy(charset), weight});
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return list;
  }

  // Failures are cached too: a key whose face is null returns nullptr at once, without retrying
  // the file.
  OpenFace* Face(const Candidate& c) {
    const auto key = std::make_pair(c.file, c.index);
    if (auto it = faces.find(key); it != faces.end())
      return it->second.face != nullptr ? &it->second : nullptr;
    OpenFace& open = faces[key];
    if (library == nullptr || FT_New_Face(library, c.file.c_str(), c.index, &open.face) != 0) {
      open.face = nullptr;
      return nullptr;
    }
    // Bitmap-only faces are refused because kLoadFlags does not load embedded bitmaps.
    if (!FT_IS_SCALABLE(open.face)) {
      FT_Done_Face(open.face);
      open.face = nullptr;
      return nullptr;
    }
    // The HarfBuzz font shares the FreeType face and uses the same load flags, so shaped advances
    // match the unhinted outlines that are drawn.
    open.hb = hb_ft_font_create_referenced(open.face);
    hb_ft_font_set_load_flags(open.hb, kLoadFlags);
    return &open;
  }

  // At 72 dpi a 26.6 size in points equals the same size in pixels. HarfBuzz is told after each
  // change so that it picks up the new scale.
  static bool SetSize(OpenFace& f, FT_F26Dot6 size) {
    if (f.size == size)
      return true;
    if (FT_Set_Char_Size(f.face, 0, size, 72, 72) != 0)
      return false;
    f.size = size;
    hb_ft_font_changed(f.hb);
    return true;
  }

  // The candidate drawing cp: the first that has it; white space and marks stay in the font
  // of what precedes them when that font has them, so a run is not cut for a space.
  static int Choose(const std::vector<Candidate>& list, char32_t cp, int previous) {
    // The joining set: space, ideographic space, combining diacritics, variation selectors and the
    // zero-width joiner.
    const bool joins = cp == ' ' || cp == 0x3000 || (cp >= 0x300 && cp < 0x370) ||
                       (cp >= 0xFE00 && cp < 0xFE10) || cp == 0x200D;
    if (joins && previous >= 0 && FcCharSetHasChar(list[static_cast<size_t>(previous)].charset, cp))
      return previous;
    for (size_t i = 0; i < list.size(); ++i) {
      if (FcCharSetHasChar(list[i].charset, cp))
        return static_cast<int>(i);
    }
    // A code point that no candidate has stays in the previous font, or in the first one when
    // there is none.
    return previous >= 0 ? previous : 0;
  }
};

// A percentage of the shorter side, with negative sides counted as zero, clamped to 1–8192 pixels:
// 3 percent of a 6000×4000 photo gives 120. A non-finite result gives 1.
double TextPixelSize(double percentOfShortSide, int photoWidth, int photoHeight) {
  const double shortSide = std::max(0, std::min(photoWidth, photoHeight));
  const double size = percentOfShortSide / 100.0 * shortSide;
  return std::isfinite(size) ? std::clamp(size, 1.0, kLargestPixelSize) : 1.0;
}

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

// Lists, in order of first use, the distinct files that Choose picks for the text; line breaks are
// skipped, and the text is cut at kLongestText as in Render.
std::vector<std::string> TextRenderer::FontFilesFor(std::string_view text, const TextStyle& style) {
  std::vector<std::string> files;
  const std::vector<Candidate>& list = impl_->CandidatesFor(style);
  if (list.empty())
    return files;
  int previous = -1;
  for (char32_t cp : DecodeUtf8(text.substr(0, kLongestText))) {
    if (cp == '\n')
      continue;
    previous = Impl::Choose(list, cp, previous);
    const std::string& file = list[static_cast<size_t>(previous)].file;
    if (std::find(files.begin(), files.end(), file) == files.end())
      files.push_back(file);
  }
  return files;
}

TextPicture TextRenderer::Render(std::string_view text, const TextStyle& style) {
  TextPicture picture;
  const std::vector<Candidate>& list = impl_->CandidatesFor(style);
  if (list.empty() || text.empty())
    return picture;
  const double pixelSize =
      std::isfinite(style.pixelSize) ? std::clamp(style.pixelSize, 1.0, kLargestPixelSize) : 1.0;
  // Sizes are in 26.6: 120 pixels become 7680.
  const auto size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));

  // Line metrics come from the first font that opens.
  OpenFace* primary = nullptr;
  // The first candidate that opens and takes the size becomes primary. It supplies the line
  // metrics and stands in for any run whose own font fails.
  for (const Candidate& c : list) {
    if ((primary = impl_->Face(c)) != nullptr && Impl::SetSize(*primary, size))
      break;
    primary = nullptr;
  }
  if (primary == nullptr)
    return picture;
  // Font-unit metrics scale to 26.6 pixels by y_scale. The descender is negative in the font and
  // is turned positive here, and the line spacing is at least ascender plus descender.
  const FT_Fixed yScale = primary->face->size->metrics.y_scale;
  const FT_Pos ascender = FT_MulFix(primary->face->ascender, yScale);
  const FT_Pos descender = -FT_MulFix(primary->face->descender, yScale);
  const FT_Pos lineGap = std::max<FT_Pos>(FT_MulFix(primary->face->height, yScale), ascender + descender);
  picture.ascent = static_cast<int>(CeilPixel(ascender));
  picture.descent = static_cast<int>(CeilPixel(descender));
  picture.lineHeight = static_cast<int>((lineGap + 32) / 64);

  // Lines of code points.
  std::vector<std::vector<char32_t>> lines(1);
  for (char32_t cp : DecodeUtf8(text.substr(0, kLongestText))) {
    if (cp == '\n') {
      lines.emplace_back();
    } else if (cp == '\r') {
      continue;
    } else {
      // Other control characters and DEL become spaces, and carriage returns are dropped, so
      // "\r\n" breaks the line once.
      lines.back().push_back(cp < 0x20 || cp == 0x7F ? U' ' : cp);
    }
  }

  std::vector<PlacedGlyph> glyphs;
  std::vector<std::pair<size_t, FT_Pos>> lineEnds;  // first glyph after the line, its advance
  hb_buffer_t* buffer = hb_buffer_create();
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::vector<char32_t>& line = lines[li];
    const FT_Pos baseline = static_cast<FT_Pos>(li) * static_cast<FT_Pos>(picture.lineHeight) * 64;
    FT_Pos pen = 0;
    size_t start = 0;
    int previous = -1;
    // A run grows for as long as Choose, given the run's font as the previous one, keeps it; so
    // spaces and marks join the run when its font has them.
    while (start < line.size()) {
      const int font = Impl::Choose(list, line[start], previous);
      size_t end = start + 1;
      while (end < line.size() && Impl::Choose(list, line[end], font) == font)
        ++end;
      previous = font;
      const Candidate& candidate = list[static_cast<size_t>(font)];
      OpenFace* face = impl_->Face(candidate);
      // A font that fails to open or to take the size is replaced by the primary one for this run.
      if (face == nullptr || !Impl::SetSize(*face, size))
        face = primary;
      // At 7680 (120 pixels) a synthetic bold has strength 320, five pixels. Each glyph's advance
      // grows by that amount to make room for the wider outline.
      const bool synthetic = style.bold && candidate.weight < FC_WEIGHT_DEMIBOLD;
      // FreeType's own emboldening strength for its synthetic bold: a 24th of the em.
      const FT_Pos strength = synthetic ? std::max<FT_Pos>(1, size / 24) : 0;
      hb_buffer_clear_contents(buffer);
      // The whole line goes in as context, with only [start, end) as the item, so shaping at a
      // run's edges sees its neighbours.
      hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(line.data()),
                          static_cast<int>(line.size()), static_cast<unsigned>(start),
                          static_cast<int>(end - start));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(face->hb, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned g = 0; g < count; ++g) {
        // After shaping, codepoint holds the glyph id. HarfBuzz offsets point up, so y_offset is
        // subtracted in this y-down layout.
        glyphs.push_back(
            {face, info[g].codepoint, pen + pos[g].x_offset, baseline - pos[g].y_offset, strength});
        pen += pos[g].x_advance + strength;
      }
      start = end;
    }
    lineEnds.emplace_back(glyphs.size(), pen);
  }
  hb_buffer_destroy(buffer);
  picture.lines = static_cast<int>(lines.size());

  FT_Pos widest = 0;
  for (const auto& [end, advance] : lineEnds)
    widest = std::max(widest, advance);
  picture.advance = static_cast<int>(CeilPixel(widest));
  // Centred and right-aligned lines move within the widest line's advance.
  if (style.align != TextAlign::kLeft) {
    size_t begin = 0;
    for (const auto& [end, advance] : lineEnds) {
      // Right alignment moves a line by the whole difference; centring halves it and rounds down
      // to a whole pixel.
      FT_Pos shift = widest - advance;
      if (style.align == TextAlign::kCentre)
        shift = (shift / 2) & ~FT_Pos{63};
      for (size_t g = begin; g < end; ++g)
        glyphs[g].x += shift;
      begin = end;
    }
  }

  // Each glyph's outline at its fractional place, as FreeType would draw it.
  const auto loadGlyph = [&](const PlacedGlyph& g) -> FT_GlyphSlot {
    // Each load overwrites the face's slot, so the bounds pass and the drawing pass each load
    // every glyph again.
    if (!Impl::SetSize(*g.font, size) || FT_Load_Glyph(g.font->face, g.id, kLoadFlags) != 0)
      return nullptr;
    FT_GlyphSlot slot = g.font->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
      return nullptr;
    if (g.embolden > 0)
      FT_Outline_Embolden(&slot->outline, g.embolden);
    // Only the fractional part of the position moves the outline; the whole pixels are added later
    // through FloorPixel. & 63 gives the right fraction for negative positions as well. y is
    // negated because outlines point up.
    FT_Outline_Translate(&slot->outline, g.x & 63, -(g.y & 63));
    return slot;
  };
  // The ink box in whole layout pixels, y down: a glyph's top is its baseline row minus the
  // outline's ceiled yMax.
  FT_Pos left = 0, top = 0, right = 0, bottom = 0;
  bool ink = false;
  for (const PlacedGlyph& g : glyphs) {
    FT_GlyphSlot slot = loadGlyph(g);
    if (slot == nullptr || slot->outline.n_points == 0)
      continue;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    const FT_Pos x0 = FloorPixel(g.x) + FloorPixel(box.xMin);
    const FT_Pos x1 = FloorPixel(g.x) + CeilPixel(box.xMax);
    const FT_Pos y0 = FloorPixel(g.y) - CeilPixel(box.yMax);
    const FT_Pos y1 = FloorPixel(g.y) - FloorPixel(box.yMin);
    if (x1 <= x0 || y1 <= y0)
      continue;
    if (!ink) {
      left = x0, top = y0, right = x1, bottom = y1;
      ink = true;
    } else {
      left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1),
      bottom = std::max(bottom, y1);
    }
  }
  if (!ink) {
    // Text with no ink, such as spaces only, returns a picture with metrics but no pixels and no
    // lines.
    picture.lines = 0;
    return picture;
  }

  // Room for the shadow: its offset below right and its blur all round.
  const int shadowOffset = style.shadow ? std::max(1, static_cast<int>(std::lround(pixelSize * 0.05))) : 0;
  const int blur = style.shadow ? std::max(1, static_cast<int>(std::lround(pixelSize * 0.06))) : 0;
  const int pad = 3 * blur;
  const int64_t width = int64_t{right - left} + 2 * pad + shadowOffset;
  const int64_t height = int64_t{bottom - top} + 2 * pad + shadowOffset;
  if (!PixelCountAllowed(width, height))
    return TextPicture{};
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  // These offsets move layout pixels so that the ink box's left and top land at pad.
  const int offsetX = static_cast<int>(pad - left);
  const int offsetY = static_cast<int>(pad - top);

  std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (const PlacedGlyph& g : glyphs) {
    FT_GlyphSlot slot = loadGlyph(g);
    if (slot == nullptr || slot->outline.n_points == 0 || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      continue;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
      continue;
    // Overlapping glyphs take the larger coverage rather than the sum, so a shared edge does not
    // exceed 255.
    const int64_t gx = FloorPixel(g.x) + slot->bitmap_left + offsetX;
    const int64_t gy = FloorPixel(g.y) - slot->bitmap_top + offsetY;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const int64_t y = gy + r;
      if (y < 0 || y >= h)
        continue;
      const uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
      uint8_t* dst = coverage.data() + static_cast<size_t>(y) * w;
      for (unsigned c = 0; c < bm.width; ++c) {
        const int64_t x = gx + c;
        if (x >= 0 && x < w)
          dst[x] = std::max(dst[x], src[c]);
      }
    }
  }

  if (!picture.colour.Resize(w, h) || !picture.alpha.Resize(w, h))
    return TextPicture{};
  const int opacity = std::clamp(style.opacity, 0, 255);
  // The colour plane holds the text colour everywhere; without a shadow, alpha alone carries the
  // shape.
  picture.colour.FillAll(style.colour);
  if (!style.shadow) {
    // Full coverage at opacity 204 gives (255·204 + 127) / 255 = 204.
    for (int y = 0; y < h; ++y) {
      uint8_t* a = picture.alpha.Row(y);
      const uint8_t* c = coverage.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x)
        a[x] = static_cast<uint8_t>((c[x] * opacity + 127) / 255);
    }
  } else {
    // The shadow: the text's coverage blurred and moved, black at half the text's opacity; the
    // text over it.
    std::vector<uint16_t> shade(coverage.size(), 0);
    // The shade is the coverage moved right and down by shadowOffset. Whatever would fall past the
    // edge is dropped, and the extra shadowOffset of width and height leaves room for it.
    for (int y = 0; y + shadowOffset < h; ++y) {
      for (int x = 0; x + shadowOffset < w; ++x)
        shade[static_cast<size_t>(y + shadowOffset) * w + x + shadowOffset] =
            coverage[static_cast<size_t>(y) * w + x];
    }
    BoxBlur(shade, w, h, blur);
    for (int y = 0; y < h; ++y) {
      uint8_t* a = picture.alpha.Row(y);
      uint8_t* col = picture.colour.Row(y);
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const int at = (coverage[i] * opacity + 127) / 255;
        const int as = (shade[i] * opacity / 2 + 127) / 255;
        // Text over shadow: out = at + as·(1 − at), kept scaled by 255. The shadow is black, so
        // the colour is the text colour times at / out; where only shadow covers, at = 0 and the
        // pixel is black at the shadow's alpha.
        const int shadowPart = as * (255 - at);  // scaled by 255
        const int out = at * 255 + shadowPart;   // scaled by 255
        a[x] = static_cast<uint8_t>((out + 127) / 255);
        if (out == 0)
          continue;
        const int textPart = at * 255;
        col[3 * x] = static_cast<uint8_t>((style.colour.b * textPart + out / 2) / out);
        col[3 * x + 1] = static_cast<uint8_t>((style.colour.g * textPart + out / 2) / out);
        col[3 * x + 2] = static_cast<uint8_t>((style.colour.r * textPart + out / 2) / out);
      }
    }
  }
  picture.originX = offsetX;
  picture.baseline = offsetY;
  return picture;
}

// The row-band form is the rectangle form with a clip as wide as the canvas.
void DrawTextPicture(RasterImage& canvas, const TextPicture& picture, int x, int y, int rowBegin,
                     int rowEnd) {
  DrawTextPicture(canvas, picture, x, y, Rect{0, rowBegin, canvas.Width(), rowEnd});
}

void DrawTextPicture(RasterImage& canvas, const TextPicture& picture, int x, int y, Rect clip) {
  if (picture.Empty())
    return;
  // Clipped here, source and destination together: the blend itself would not move the source
  // for a picture cut on the left or top.
  const int64_t left = std::max<int64_t>({int64_t{x}, 0, int64_t{clip.left}});
  const int64_t top = std::max<int64_t>({int64_t{y}, 0, int64_t{clip.top}});
  const int64_t right =
      std::min<int64_t>({int64_t{x} + picture.colour.Width(), int64_t{canvas.Width()}, int64_t{clip.right}});
  const int64_t bottom = std::min<int64_t>(
      {int64_t{y} + picture.colour.Height(), int64_t{canvas.Height()}, int64_t{clip.bottom}});
  if (right <= left || bottom <= top)
    return;
  const Rect dest{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                  static_cast<int>(bottom)};
  // The source rectangle is the destination moved by the picture's corner, so a picture placed at
  // x = -5 draws from its sixth column.
  const Rect src{static_cast<int>(left - x), static_cast<int>(top - y), static_cast<int>(right - x),
                 static_cast<int>(bottom - y)};
  BlendWithMask(canvas, dest, picture.colour, src, picture.alpha);
}

}  // namespace ornalume
