// SPDX-License-Identifier: MIT
// Enhanced metafiles go through two libraries: libemf2svg turns the EMF and EMF+ records into
// SVG (skipping records it does not know), librsvg draws that SVG with cairo.
#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compose/codec/emf_size.h"
#include "compose/metafile/renderers.h"
#include "compose/raster.h"

namespace ornalume::metafile {

namespace {

// cairo refuses image surfaces beyond this side length.
constexpr int64_t kCairoMaxSide = 32767;

Outcome Fail(CodecError e, const std::string& why) {
  return Failure(e, "EMF", why);
}

struct MallocFree {
  void operator()(char* p) const { std::free(p); }
};
struct GObjectUnref {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDestroy {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

std::string TakeMessage(GError* error) {
  std::string text =
      error != nullptr && error->message != nullptr ? error->message : "cannot draw the metafile";
  if (error != nullptr)
    g_error_free(error);
  return text;
}

uint32_t Le32(const std::vector<char>& b, size_t at) {
  return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
         uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 | uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

// libemf2svg reads the header's description (UTF-16, nDescription characters at offDescription)
// without checking that it lies within the header record, or even the file: a description that
// does not is taken out of the converter's copy, which then has none.
void DropStrayDescription(std::vector<char>& emf) {
  constexpr size_t kSize = 4, kCount = 60, kOffset = 64;
  if (emf.size() < kOffset + 4 || Le32(emf, 0) != 1)
    return;
  const uint64_t record = std::min<uint64_t>(Le32(emf, kSize), emf.size());
  const uint64_t count = Le32(emf, kCount);
  const uint64_t offset = Le32(emf, kOffset);
  if (count != 0 && offset >= kOffset + 4 && offset + 2 * count <= record)
    return;
  std::fill(emf.begin() + kCount, emf.begin() + kOffset + 4, '\0');
}

// Whether a record's point counts fit in it, for the records whose counts libemf2svg trusts.
bool PointsFit(const std::vector<char>& emf, size_t at, uint32_t type, uint32_t size) {
  constexpr uint64_t kBoundsEnd = 24;  // type, size, bounding rectangle
  uint64_t pointBytes = 0;
  bool polyPoly = false;
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:  // poly-Bézier, polygon, polyline and their "to" forms
      pointBytes = 8;
      break;
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:  // the same with 16-bit points
      pointBytes = 4;
      break;
    case 7:
    case 8:  // poly-polyline, poly-polygon
      pointBytes = 8;
      polyPoly = true;
      break;
    case 90:
    case 91:
      pointBytes = 4;
      polyPoly = true;
      break;
    case 56:  // poly-draw: points, then one kind byte each
      pointBytes = 9;
      break;
    case 92:
      pointBytes = 5;
      break;
    default:
      return true;
  }
  if (!polyPoly) {
    if (size < kBoundsEnd + 4)
      return false;
    return kBoundsEnd + 4 + pointBytes * Le32(emf, at + kBoundsEnd) <= size;
  }
  if (size < kBoundsEnd + 8)
    return false;
  const uint64_t polygons = Le32(emf, at + kBoundsEnd);
  const uint64_t points = Le32(emf, at + kBoundsEnd + 4);
  if (kBoundsEnd + 8 + 4 * polygons + pointBytes * points > size)
    return false;
  uint64_t counted = 0;
  for (uint64_t i = 0; i < polygons; ++i)
    counted += Le32(emf, at + kBoundsEnd + 8 + 4 * i);
  return counted <= points;
}

// libemf2svg trusts every record's size and point counts. The converter's copy ends, with an
// end-of-file record, at the first record that does not hold together, so that what comes
// before it is still drawn and nothing after it is read.
void EndAtDamagedRecord(std::vector<char>& emf) {
  constexpr uint32_t kEof = 14;
  size_t at = 0;
  while (at + 8 <= emf.size()) {
    const uint32_t type = Le32(emf, at);
    const uint32_t size = Le32(emf, at + 4);
    if (size < 8 || size % 4 != 0 || size > emf.size() - at || !PointsFit(emf, at, type, size))
      break;
    at += size;
    if (type == kEof) {
      emf.resize(at);
      return;
    }
  }
  emf.resize(at);
  // No palette: entries 0, their offset 16, and the record's size again at its end.
  const uint8_t eof[20] = {kEof, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  emf.insert(emf.end(), std::begin(eof), std::end(eof));
}

}  // namespace

Outcome RenderEmf(std::span<const uint8_t> data, const OrnalumeMetafileCanvas& canvas) {
  const std::optional<EmfSize> size = EmfDrawingSize(data);
  if (!size)
    return Fail(CodecError::kUnknownFormat, "not an enhanced metafile");
  if (size->width <= 0 || size->height <= 0)
    return Fail(CodecError::kCorrupt, "no drawing size");
  if (size->width * size->height > kMaxPixels || size->width > kCairoMaxSide || size->height > kCairoMaxSide)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  const int width = static_cast<int>(size->width);
  const int height = static_cast<int>(size->height);

  // The converter takes a non-const buffer; it gets its own copy.
  std::vector<char> copy(data.begin(), data.end());
  DropStrayDescription(copy);
  EndAtDamagedRecord(copy);
  generatorOptions options{};
  options.nameSpace = nullptr;  // plain <svg> elements
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* svg_text = nullptr;
  size_t svg_length = 0;
  const int converted = emf2svg(copy.data(), copy.size(), &svg_text, &svg_length, &options);
  std::unique_ptr<char, MallocFree> svg(svg_text);
  if (converted == 0 || svg == nullptr || svg_length == 0)
    return Fail(CodecError::kCorrupt, "damaged metafile");

  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.get()), svg_length, &error));
  if (!handle)
    return Fail(CodecError::kCorrupt, TakeMessage(error));
  rsvg_handle_set_dpi(handle.get(), 96.0);

  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  {
    std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
    cairo_paint(cr.get());
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
      return Fail(CodecError::kCorrupt, TakeMessage(error));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  }
  cairo_surface_flush(surface.get());
  if (canvas.resize(canvas.context, width, height) == 0)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  // RGB24 keeps each pixel as a native 32-bit word, blue in the lowest byte on this machine.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cairo pixel bytes are read little-endian");
  CopyBgrxRows(cairo_image_surface_get_data(surface.get()),
               static_cast<size_t>(cairo_image_surface_get_stride(surface.get())), width, height, canvas);
  return {};
}

}  // namespace ornalume::metafile
