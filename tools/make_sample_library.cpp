// SPDX-License-Identifier: MIT
// Draws the sample frame and logo library that ships with the program: two bordered frames
// (wood, gold), a "transparent" film strip, a "transparent_fit" soft edge, three canvas frames
// (a camera-data band, a square on the blurred photo, a 4:5 card), two logos, and the makers'
// badges the camera-data band picks by the photo's make: each maker's name in plain capitals of
// a common sans-serif font on a dark rounded tag. Everything is drawn here, so the samples are ours.
//
// usage: make_sample_library OUTDIR   (writes OUTDIR/Skin and OUTDIR/Logo)
#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "compose/text/text_render.h"
#include "platform/gbk_text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
  double r = 0, g = 0, b = 0, a = 255;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes per pixel, rows top to bottom

  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  void Set(int x, int y, const Rgba& c) {
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    auto clamp = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    p[0] = clamp(c.r);
    p[1] = clamp(c.g);
    p[2] = clamp(c.b);
    p[3] = clamp(c.a);
  }
};

// Averages a 4 x 4 grid of samples per pixel, so edges of shapes come out smooth.
void Render(Picture& pic, const std::function<Rgba(double, double)>& shade) {
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          Rgba c = shade(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0);
          // Sum premultiplied so that transparent samples do not darken the edge colour.
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      }
      Rgba out{0, 0, 0, sum.a / 16.0};
      if (sum.a > 0)
        out = Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 16.0};
      pic.Set(x, y, out);
    }
  }
}

// The libpng part: setjmp lives here alone, with only trivially destructible locals.
bool WritePngFile(const char* path, const uint8_t* rgba, int width, int height) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    }
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);  // accepts null pointers
  return std::fclose(file) == 0 && ok;
}

void SavePng(const std::filesystem::path& path, const Picture& pic) {
  if (!WritePngFile(path.string().c_str(), pic.rgba.data(), pic.width, pic.height)) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// A 24-bit bottom-up Windows bitmap, for the frame read through the general image reader.
void SaveBmp(const std::filesystem::path& path, const Picture& pic) {
  const uint32_t row = static_cast<uint32_t>((pic.width * 3 + 3) & ~3);
  const uint32_t image = row * static_cast<uint32_t>(pic.height);
  std::string bytes;
  auto u16 = [&](uint32_t v) {
    bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  bytes += "BM";
  u32(54 + image), u32(0), u32(54);
  u32(40), u32(static_cast<uint32_t>(pic.width)), u32(static_cast<uint32_t>(pic.height)), u16(1), u16(24);
  u32(0), u32(image), u32(2835), u32(2835), u32(0), u32(0);
  for (int y = pic.height - 1; y >= 0; --y) {
    for (int x = 0; x < pic.width; ++x) {
      const uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4];
      bytes += static_cast<char>(p[2]), bytes += static_cast<char>(p[1]), bytes += static_cast<char>(p[0]);
    }
    bytes.append(row - static_cast<uint32_t>(pic.width) * 3, '\0');
  }
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

void SaveText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

// Where a point of a square-bordered picture lies: which side's border it belongs to (mitred at the
// corners), its depth into the border and its position along that side.
struct BorderPoint {
  int side = -1;  // 0 top, 1 right, 2 bottom, 3 left; -1 inside
  double depth = 0;
  double along = 0;
};

BorderPoint Locate(double x, double y, int w, int h, double border) {
  const double d[4] = {y, w - x, h - y, x};
  int side = 0;
  for (int i = 1; i < 4; ++i) {
    if (d[i] < d[side])
      side = i;
  }
  if (d[side] >= border)
    return {};
  return BorderPoint{side, d[side], side % 2 == 0 ? x : y};
}

// Smooth periodic noise along an edge: a few sines whose periods divide the tile length, so the
// tiled edge pieces join without a seam.
double PeriodicNoise(double t, double period, int seed) {
  double v = 0;
  for (int k = 1; k <= 4; ++k) {
    v += std::sin(2 * kPi * k * t / period + seed * 1.7 + k * 2.3) / k;
  }
  return v;
}

// Wood: grain running along each side, darker late-wood lines, a dark groove where the photo starts.
Picture DrawWood(int size, int border, int tile) {
  Picture pic(size, size);
  Render(pic, [&](double x, double y) -> Rgba {
    BorderPoint p = Locate(x, y, size, size, border);
    if (p.side < 0)
      return Rgba{250, 246, 238, 255};
    const double wobble = 2.2 * PeriodicNoise(p.along, tile, p.side);
    const double ring = std::sin((p.depth + wobble) * 0.9 + p.side) * 0.5 + 0.5;
    const double fine =
        std::sin((p.depth * 3.1 + wobble * 2.0) + PeriodicNoise(p.along * 2, tile, p.side + 5)) * 0.5 + 0.5;
    double r = 122 + 38 * ring + 10 * fine, g = 74 + 24 * ring + 6 * fine, b = 38 + 12 * ring;
    // Light falls from the top left: those sides are a little brighter.
    const double light = (p.side == 0 || p.side == 3) ? 1.12 : 0.86;
    // A rounded outer edge and an inner groove.
    const double outer = std::min(1.0, 0.55 + p.depth / 6.0);
    const double groove = (p.depth > border - 5) ? 0.55 : 1.0;
    const double f = light * outer * groove;
    return Rgba{r * f, g * f, b * f, 255};
  });
  return pic;
}

// Gold: a moulded profile (outer rim, cove, bead, inner lip) shaded for light from the top left.
Picture DrawGold(int size, int border, int tile) {
  Picture pic(size, size);
  Render(pic, [&](double x, double y) -> Rgba {
    BorderPoint p = Locate(x, y, size, size, border);
    if (p.side < 0)
      return Rgba{255, 255, 255, 255};
    const double t = p.depth / border;  // 0 outside .. 1 at the photo
    // The profile's slope decides how much light a band catches.
    double slope = std::cos(t * kPi * 3.0) * (1.0 - t * 0.4);
    if (t > 0.82)
      slope = -0.8 + (t - 0.82) * 6;  // the inner lip falls toward the photo
    const double facing = (p.side == 0 || p.side == 3) ? 1.0 : -1.0;
    double lit = 0.62 + 0.33 * slope * facing;
    lit += 0.04 * PeriodicNoise(p.along, tile, p.side);           // a faint hammered texture
    const double bead = std::exp(-std::pow((t - 0.55) * 14, 2));  // a bright bead line
    lit = std::clamp(lit + 0.3 * bead, 0.15, 1.2);
    return Rgba{255 * lit, 200 * lit, 80 * lit + 30 * bead, 255};
  });
  return pic;
}

// Film strip: black bands with rounded sprocket holes at top and bottom; thin smoky side edges;
// the middle is clear so the photo shows through.
Picture DrawFilmStrip(int width, int height, int band, int corner, int side) {
  Picture pic(width, height);
  const int hole_w = 12, hole_h = 12;
  const int pitch = 20;  // one hole per 20 pixels; the tiles are multiples of it
  Render(pic, [&](double x, double y) -> Rgba {
    const bool top = y < band, bottom = y >= height - band;
    if (top || bottom) {
      const double band_y = top ? y : y - (height - band);
      // Holes along the band, centred in it, one per pitch across corners and tiles alike.
      const double cx = std::fmod(x - corner, pitch);
      const double hx = (cx < 0 ? cx + pitch : cx) - pitch / 2.0;
      const double hy = band_y - band / 2.0;
      const double qx = std::max(std::abs(hx) - (hole_w / 2.0 - 3), 0.0);
      const double qy = std::max(std::abs(hy) - (hole_h / 2.0 - 3), 0.0);
      if (std::hypot(qx, qy) < 3.0)
        return Rgba{0, 0, 0, 0};
      const double sheen = 18 * std::exp(-std::pow((band_y - band * 0.5) / 6.0, 2));
      return Rgba{24 + sheen, 20 + sheen, 18 + sheen, 245};
    }
    if (x < side || x >= width - side) {
      const double edge = x < side ? x : width - 1 - x;
      return Rgba{20, 18, 16, 200 - 25 * edge};
    }
    return Rgba{0, 0, 0, 0};
  });
  return pic;
}

// Soft edge: white fading in from the edges over an inset rounded rectangle, clear in the middle.
Picture DrawSoftEdge(int width, int height) {
  Picture pic(width, height);
  const double inset = 46, radius = 60, feather = 38;
  Render(pic, [&](double x, double y) -> Rgba {
    const double hx = std::abs(x - width / 2.0) - (width / 2.0 - inset - radius);
    const double hy = std::abs(y - height / 2.0) - (height / 2.0 - inset - radius);
    const double outside =
        std::hypot(std::max(hx, 0.0), std::max(hy, 0.0)) + std::min(std::max(hx, hy), 0.0) - radius;
    double t = std::clamp((outside + feather) / (feather * 2), 0.0, 1.0);
    t = t * t * (3 - 2 * t);
    return Rgba{253, 250, 244, 255 * t};
  });
  return pic;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double h = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(px - ax - vx * h, py - ay - vy * h);
}

// A round badge: a deep red disc with a gold ring and a white five-pointed star.
Picture DrawBadge(int size) {
  Picture pic(size, size);
  const double c = size / 2.0, outer = size / 2.0 - 2, ring = outer - 8;
  Render(pic, [&](double x, double y) -> Rgba {
    const double dx = x - c, dy = y - c, r = std::hypot(dx, dy);
    if (r > outer)
      return Rgba{0, 0, 0, 0};
    if (r > ring) {
      const double lit = 0.75 + 0.25 * (-dy - dx) / (r + 1e-9);
      return Rgba{235 * lit, 185 * lit, 70 * lit, 255};
    }
    // The star: inside when the polar radius is below the star's outline at that angle.
    const double angle = std::atan2(dx, -dy);
    const double sector = std::fmod(angle + 2 * kPi, 2 * kPi / 5) - kPi / 5;
    const double star_outer = ring * 0.72, star_inner = star_outer * 0.4;
    const double k = std::abs(sector) / (kPi / 5);
    const double outline = 1.0 / ((1 - k) / star_outer + k / star_inner);
    if (r < outline)
      return Rgba{255, 252, 240, 255};
    const double shade = 0.8 + 0.2 * (1 - r / ring);
    return Rgba{170 * shade, 28 * shade, 40 * shade, 235};
  });
  return pic;
}

// A wordmark: "VELT" in thick rounded white strokes with a dark drop shadow, readable on photos, on a clear
// background.
Picture DrawWordmark(int width, int height) {
  Picture pic(width, height);
  struct Stroke {
    double ax, ay, bx, by;
  };
  // Letters on a 0..1 box each, placed side by side.
  const std::vector<std::vector<Stroke>> letters = {
      {{0, 0, 0.5, 1}, {0.5, 1, 1, 0}},                                     // V
      {{0, 0, 0, 1}, {0, 0, 0.9, 0}, {0, 0.5, 0.75, 0.5}, {0, 1, 0.9, 1}},  // E
      {{0, 0, 0, 1}, {0, 1, 0.85, 1}},                                      // L
      {{0, 0, 1, 0}, {0.5, 0, 0.5, 1}},                                     // T
  };
  const double margin = 10, letter_h = height - 2 * margin, letter_w = letter_h * 0.7, gap = letter_h * 0.35;
  const double stroke = letter_h * 0.09;
  auto distance = [&](double x, double y) {
    double best = 1e9;
    for (size_t i = 0; i < letters.size(); ++i) {
      const double ox = margin + i * (letter_w + gap);
      for (const Stroke& s : letters[i]) {
        best = std::min(best, SegmentDistance(x, y, ox + s.ax * letter_w, margin + s.ay * letter_h,
                                              ox + s.bx * letter_w, margin + s.by * letter_h));
      }
    }
    return best;
  };
  Render(pic, [&](double x, double y) -> Rgba {
    if (distance(x, y) < stroke) {
      const double glow = std::clamp(1.0 - (y - margin) / letter_h, 0.0, 1.0);
      return Rgba{215 + 40 * glow, 225 + 30 * glow, 240 + 15 * glow, 255};
    }
    const double shadow = distance(x - 2.5, y - 2.5);
    if (shadow < stroke + 2)
      return Rgba{10, 20, 40, 150 * std::clamp((stroke + 2 - shadow) / 3, 0.0, 1.0)};
    return Rgba{0, 0, 0, 0};
  });
  return pic;
}

// A maker's badge: the name in white capitals on a dark rounded tag, `height` pixels high.
Picture DrawMakerBadge(ornalume::TextRenderer& text, const std::string& name, int height) {
  ornalume::TextStyle style;
  style.family = "DejaVu Sans";
  style.bold = true;
  style.pixelSize = height * 0.46;
  style.colour = {255, 255, 255};
  const ornalume::TextPicture letters = text.Render(name, style);
  if (letters.Empty())
    throw std::runtime_error("no font to letter the badge " + name);
  const double pad = height * 0.42;
  const int width = static_cast<int>(std::lround(letters.advance + 2 * pad));
  Picture pic(width, height);
  const double radius = height * 0.22;
  Render(pic, [&](double x, double y) -> Rgba {
    const double hx = std::abs(x - width / 2.0) - (width / 2.0 - radius);
    const double hy = std::abs(y - height / 2.0) - (height / 2.0 - radius);
    const double outside = std::hypot(std::max(hx, 0.0), std::max(hy, 0.0)) + std::min(std::max(hx, hy), 0.0);
    return outside <= radius ? Rgba{38, 38, 40, 255} : Rgba{0, 0, 0, 0};
  });
  // Capitals centred on the tag: their height is about 0.73 of the em.
  const int baseline = static_cast<int>(std::lround(height / 2.0 + style.pixelSize * 0.73 / 2));
  const int left = static_cast<int>(std::lround((width - letters.advance) / 2.0)) - letters.originX;
  const int top = baseline - letters.baseline;
  for (int y = 0; y < letters.alpha.Height(); ++y) {
    for (int x = 0; x < letters.alpha.Width(); ++x) {
      const int px = left + x, py = top + y;
      if (px < 0 || py < 0 || px >= width || py >= height)
        continue;
      uint8_t* p = &pic.rgba[(static_cast<size_t>(py) * width + px) * 4];
      const double a = letters.alpha.At(x, y) / 255.0;
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(std::lround(p[k] * (1 - a) + 255 * a));
    }
  }
  return pic;
}

std::string Pair(int a, int b) {
  return std::to_string(a) + " " + std::to_string(b);
}

// A definition with the eight pieces of a frame picture whose corners are `cw` x `ch` and whose
// edge tiles fill the rest of the picture.
std::string Definition(const std::string& type, const std::string& file, int pw, int ph, int cw, int ch,
                       int sw, const std::string& drawpt, const std::string& extra) {
  const int mid_w = pw - 2 * cw, mid_h = ph - 2 * ch;
  std::string s = "[Info]\r\ndirection=0\r\n";
  if (!type.empty())
    s += "type=" + type + "\r\n";
  s += "\r\n[Skin]\r\nfile=" + file + "\r\n";
  s += "upleft=" + Pair(cw, ch) + "\r\nupmid=" + Pair(mid_w, ch) + "\r\nupright=" + Pair(cw, ch) + "\r\n";
  s += "ctleft=" + Pair(sw, mid_h) + "\r\nctright=" + Pair(sw, mid_h) + "\r\n";
  s += "btleft=" + Pair(cw, ch) + "\r\nbtmid=" + Pair(mid_w, ch) + "\r\nbtright=" + Pair(cw, ch) + "\r\n";
  s += "\r\n[Make]\r\nstretch_mode=0\r\npic_drawpt=" + drawpt + "\r\nextraspace=" + extra + "\r\n";
  return s;
}

std::string SideFile(const std::string& utf8_name, bool love) {
  return "[Velt Info]\r\nDispName=" + ornalume::Utf8ToGbk(utf8_name) + "\r\nLove=" + (love ? "1" : "0") +
         "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_library OUTDIR\n";
    return 2;
  }
  try {
    const std::filesystem::path out(argv[1]);
    const std::filesystem::path skin = out / "Skin", logo = out / "Logo";
    std::filesystem::create_directories(skin);
    std::filesystem::create_directories(logo);

    // Wood: 300 x 300, a 36-pixel border; read through the general reader as a bitmap.
    SaveBmp(skin / "wood.bmp", DrawWood(300, 36, 228));
    SaveText(skin / "Wood01.INI", Definition("", "wood.bmp", 300, 300, 36, 36, 36, "36 36", "72 72"));

    // Gold: 320 x 320, a 44-pixel border, with a Chinese display name and marked as a favourite.
    SavePng(skin / "gold.png", DrawGold(320, 44, 232));
    SaveText(skin / "Gold.INI", Definition("", "gold.png", 320, 320, 44, 44, 44, "44 44", "88 88"));
    SaveText(skin / "Gold.KFX", SideFile("金色边框", true));

    // Film strip: pieces blended over the photo; the bands add 24 pixels above and below it.
    SavePng(skin / "filmstrip.png", DrawFilmStrip(200, 120, 24, 20, 8));
    SaveText(skin / "FilmStrip.INI",
             Definition("transparent", "filmstrip.png", 200, 120, 20, 24, 8, "0 24", "0 48"));
    SaveText(skin / "FilmStrip.KFX", SideFile("Film Strip", false));

    // Soft edge: the whole picture stretched over the output.
    SavePng(skin / "softedge.png", DrawSoftEdge(400, 300));
    SaveText(skin / "SoftEdge.INI",
             "[Info]\r\ndirection=0\r\ntype=transparent_fit\r\n\r\n[Skin]\r\n"
             "file=softedge.png\r\n\r\n[Make]\r\npic_drawpt=0 0\r\nextraspace=0 0\r\n");

    // Canvas frames: drawn from their definitions alone.
    SaveText(
        skin / "InfoBand.INI",
        "[Info]\r\ntype=canvas\r\n\r\n"
        "[Canvas]\r\nmargins=0\r\nbackground=#FFFFFF\r\n\r\n"
        "[Caption]\r\nplace=below\r\nheight=10.5\r\ninset=3.2\r\nbadge=centre\r\nbadge_height=4\r\n\r\n"
        "[Left]\r\nfont=DejaVu Sans\r\nline1={Model}\r\nsize1=2.7\r\ncolour1=#1E1E1E\r\n"
        "line2={Lens}\r\nsize2=1.9\r\ncolour2=#8C8C8C\r\n\r\n"
        "[Right]\r\nfont=DejaVu Sans\r\nline1={FocalLength} {FNumber} {ExposureTime} "
        "ISO{ISO}\r\nsize1=2.7\r\n"
        "colour1=#1E1E1E\r\nline2={DateTimeOriginal:%Y.%m.%d %H:%M}\r\nsize2=1.9\r\ncolour2=#8C8C8C\r\n");
    SaveText(skin / "InfoBand.KFX", SideFile("相机参数白边", false));
    SaveText(skin / "Square11.INI",
             "[Info]\r\ntype=canvas\r\n\r\n"
             "[Canvas]\r\nmargins=7\r\nshape=1:1\r\nbackground=blur\r\nblur_radius=4\r\nblur_dim=18\r\n"
             "corner_radius=1.6\r\nshadow=3\r\nshadow_offset=0 0.8\r\nshadow_opacity=55\r\n\r\n"
             "[Caption]\r\nplace=none\r\n");
    SaveText(skin / "Square11.KFX", SideFile("方形模糊背景", false));
    SaveText(skin / "Social45.INI",
             "[Info]\r\ntype=canvas\r\n\r\n"
             "[Canvas]\r\nmargins=4\r\nshape=4:5\r\nbackground=#F6F4EF\r\ncorner_radius=0.8\r\n"
             "shadow=1.8\r\nshadow_offset=0 0.5\r\nshadow_opacity=30\r\n\r\n"
             "[Caption]\r\nplace=below\r\nheight=6\r\n\r\n"
             "[Left]\r\nfont=DejaVu Sans\r\nline1={Model}\r\nsize1=2.1\r\nbold1=1\r\ncolour1=#3A3A3A\r\n\r\n"
             "[Right]\r\nfont=DejaVu Sans\r\nline1={FocalLength}  {FNumber}  {ExposureTime}  [ISO {ISO}]\r\n"
             "size1=1.8\r\nbold1=0\r\ncolour1=#7A7A7A\r\n");
    SaveText(skin / "Social45.KFX", SideFile("社交卡片 4比5", false));

    SavePng(logo / "Badge.PNG", DrawBadge(112));
    SavePng(logo / "Wordmark.PNG", DrawWordmark(220, 64));

    // Makers' badges, found by the photo's make (file names in small letters).
    const std::filesystem::path makers = logo / "makers";
    std::filesystem::create_directories(makers);
    ornalume::TextRenderer text;
    for (const char* maker :
         {"Apple", "Canon", "DJI", "Fujifilm", "Google", "Hasselblad", "Huawei", "Leica", "Nikon", "Olympus",
          "Panasonic", "Pentax", "Ricoh", "Samsung", "Sigma", "Sony", "Xiaomi"}) {
      std::string upper = maker, lower = maker;
      for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      SavePng(makers / (lower + ".png"), DrawMakerBadge(text, upper, 96));
    }
  } catch (const std::exception& e) {
    std::cerr << "make_sample_library: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
