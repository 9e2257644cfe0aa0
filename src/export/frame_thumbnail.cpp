// SPDX-License-Identifier: MIT
#include "export/frame_thumbnail.h"

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "compose/photo_thumbnail.h"
#include "compose/render_pipeline.h"
#include "library/frame_catalogue.h"
#include "platform/file_lookup.h"

namespace ornalume {

// The stamp stays all default (exists false, size 0, modified 0) when either the size or the time
// cannot be read, so a missing file and an unreadable one compare equal to each other.
FileStamp StampOfFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  FileStamp stamp;
  const uintmax_t size = fs::file_size(fs::path(path), error);
  if (error)
    return stamp;
  const auto time = fs::last_write_time(fs::path(path), error);
  if (error)
    return stamp;
  stamp.exists = true;
  stamp.size = size;
  // The raw tick count of the file clock is kept as it is, since stamps are only ever compared for
  // equality and never turned into a date.
  stamp.modified = static_cast<int64_t>(time.time_since_epoch().count());
  return stamp;
}

// When Resize fails, the empty image is returned. Each pixel is chosen from the bottom layer up:
// meadow, then hills, then the sun disc, then sky, so a lower layer covers anything behind it.
RasterImage FrameThumbnailSample(int width, int height) {
  RasterImage sample;
  if (!sample.Resize(width, height))
    return sample;
  // Straight-line blend with rounding: t = 0 gives a and t = 1 gives b, e.g. mix(40, 20, 0.5) =
  // 30.
  const auto mix = [](int a, int b, double t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
  // For the 360 x 270 sample, the sun's centre is at (259.2, 81) with a radius of 24.3 pixels.
  const double sunX = 0.72 * width;
  const double sunY = 0.3 * height;
  const double sunR = 0.09 * height;
  for (int y = 0; y < height; ++y) {
    const double v = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      // The hill line wanders between 0.50 and 0.74 of the height (0.62 ± 0.12). The meadow line
      // wanders between 0.77 and 0.83.
      const double hill = 0.62 + 0.08 * std::sin(u * 5.0 + 0.6) + 0.04 * std::sin(u * 13.0);
      const double meadow = 0.8 + 0.03 * std::sin(u * 7.0 + 2.0);
      Bgr c;
      if (v >= meadow) {
        c = {mix(40, 20, (v - meadow) * 4), mix(150, 110, (v - meadow) * 4), mix(90, 60, (v - meadow) * 4)};
      } else if (v >= hill) {
        c = {mix(70, 50, (v - hill) * 3), mix(120, 95, (v - hill) * 3), mix(60, 40, (v - hill) * 3)};
      } else if (std::hypot(x - sunX, y - sunY) <= sunR) {
        c = {120, 225, 255};
      } else {
        // t = v / hill runs from 0 at the top row to just under 1 at the hill line, so the sky
        // fades fully across its own height.
        c = {mix(230, 250, v / hill), mix(170, 225, v / hill), mix(90, 200, v / hill)};
      }
      sample.SetPixel(x, y, c);
    }
  }
  return sample;
}

FrameThumbnail DrawFrameThumbnail(const std::string& skinFolder, const std::string& defFile,
                                  const RasterImage& sample, int maxWidth, int maxHeight) {
  FrameThumbnail thumbnail;
  thumbnail.defFile = defFile;
  // The definition is stamped before it is read, so an edit made while it is being read shows up
  // later as a mismatch and the thumbnail is drawn again. The stamp path is a plain concatenation,
  // so skinFolder is expected to end in a separator.
  thumbnail.definition = StampOfFile(skinFolder + defFile);
  FrameSkin skin;
  // An early return still carries defFile and the stamp, so a stored failure is not retried until
  // the file changes.
  if (!thumbnail.definition.exists || !ReadFrameDefinition(skinFolder, defFile, skin))
    return thumbnail;
  if (!skin.SkinFile.empty()) {
    thumbnail.picturePath = ResolvePathIgnoreCase(skinFolder, skin.SkinFile);
    thumbnail.picture = StampOfFile(thumbnail.picturePath);
  }
  // The catalogue, logo list and view are locals that RenderPhoto uses only during the call below.
  const FrameCatalogue catalogue({skin});
  const std::vector<LogoEntry> logos;
  const LibraryView library{&catalogue, skinFolder, std::string(), &logos};
  WorkImages work;
  work.Bitmap_Image = sample;
  RenderContext context;
  // Only kRenderFrameFailed counts as failure here; any other code goes on to the reduction.
  if (RenderPhoto(work, context, library, 1, kLogoNone, kLogoBottomRight, true) == kRenderFrameFailed)
    return thumbnail;
  thumbnail.drawn = ReduceToThumbnail(context.CompositionCanvas, maxWidth, maxHeight, thumbnail.image);
  return thumbnail;
}

// The pointer aims into a std::map node, which other Stores leave in place; a Store for the same
// defFile overwrites what it points to.
const FrameThumbnail* FrameThumbnailCache::Latest(const std::string& defFile) const {
  const auto it = entries_.find(defFile);
  return it == entries_.end() ? nullptr : &it->second;
}

bool FrameThumbnailCache::NeedsDrawing(const std::string& defFile) const {
  const FrameThumbnail* latest = Latest(defFile);
  // Each call reads the files' stamps again. An entry whose drawn flag is false still counts as
  // fresh while its files stand unchanged.
  if (latest == nullptr || StampOfFile(skin_folder_ + defFile) != latest->definition)
    return true;
  // A picture that was missing and still is compares equal (both exists false), so it causes no
  // redraw.
  return !latest->picturePath.empty() && StampOfFile(latest->picturePath) != latest->picture;
}

void FrameThumbnailCache::Store(FrameThumbnail thumbnail) {
  // The key is copied first because the whole thumbnail is moved into the value; moving defFile
  // out of it would leave the stored copy empty.
  std::string key = thumbnail.defFile;
  entries_.insert_or_assign(std::move(key), std::move(thumbnail));
}

}  // namespace ornalume
