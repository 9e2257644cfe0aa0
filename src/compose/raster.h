// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ornalume {

// Half-open rectangle: [left, right) x [top, bottom).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Bgr {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};

inline constexpr Bgr kWhite{255, 255, 255};

// Largest picture we agree to hold: 2^28 pixels (16384 x 16384), about 800 MB as 24-bit colour.
// Decoders check a header against this before they allocate anything.
inline constexpr int64_t kMaxPixels = int64_t{1} << 28;

// True when width x height is positive and within kMaxPixels.
bool PixelCountAllowed(int64_t width, int64_t height);

// Storage for pixel planes. Blocks of 2 MiB or more start on a 2 MiB boundary and ask the system
// for huge pages where it offers them: a photo's plane is touched for the first time right after
// it is allocated, and handing it out in 4 KiB pages costs more than decoding into it.
namespace plane_memory {
uint8_t* Allocate(size_t bytes);  // nullptr when out of memory
void Release(uint8_t* block);
// Gives the whole huge pages within [begin, begin + bytes) of a block of `blockBytes` from
// Allocate back to the system; what they held reads as undefined (zeros on this system). Blocks
// too small for huge pages are left alone.
void Discard(uint8_t* block, size_t blockBytes, size_t begin, size_t bytes);
struct Deleter {
  void operator()(uint8_t* block) const { Release(block); }
};
}  // namespace plane_memory

// A plane of pixels with Channels bytes each, rows top to bottom, no padding between pixels.
// Channels 3 is a 24-bit blue-green-red picture, Channels 1 an opacity mask.
// Resizing keeps the allocation when it is large enough, so that a work image reused photo
// after photo does not return to the allocator each time.
template <int Channels>
class PixelPlane {
 public:
  static constexpr int kChannels = Channels;

  PixelPlane();  // 1 x 1, as every work image starts
  PixelPlane(const PixelPlane& other);
  PixelPlane& operator=(const PixelPlane& other);
  PixelPlane(PixelPlane&& other) noexcept;
  PixelPlane& operator=(PixelPlane&& other) noexcept;
  ~PixelPlane() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::ptrdiff_t Stride() const { return stride_; }
  size_t ByteSize() const { return static_cast<size_t>(stride_) * static_cast<size_t>(height_); }

  // New size; the content is undefined until written. Returns false (and keeps the old size)
  // when the size is not positive, exceeds kMaxPixels or cannot be allocated.
  [[nodiscard]] bool Resize(int width, int height);

  uint8_t* Row(int y) { return data_.get() + static_cast<std::ptrdiff_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return data_.get() + static_cast<std::ptrdiff_t>(y) * stride_; }
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }

  // Rows [begin, end) are no longer wanted: their memory goes back to the system where whole
  // huge pages allow it, and their pixels are undefined until written. The plane keeps its size.
  void DiscardRows(int begin, int end);

  // Copies src's pixels in srcRect opaquely to (dx, dy); clipped to both images.
  void CopyRectFrom(const PixelPlane& src, Rect srcRect, int dx, int dy);
  // Draws the whole of src opaquely with its top-left corner at (x, y), clipped.
  void Draw(const PixelPlane& src, int x, int y) { CopyRectFrom(src, {0, 0, src.width_, src.height_}, x, y); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::ptrdiff_t stride_ = 0;
  size_t capacity_ = 0;
  std::unique_ptr<uint8_t, plane_memory::Deleter> data_;
};

class RasterImage : public PixelPlane<3> {
 public:
  using PixelPlane<3>::PixelPlane;
  // Fills rect (clipped to the image) with one colour.
  void Fill(Rect rect, Bgr colour);
  void FillAll(Bgr colour) { Fill({0, 0, Width(), Height()}, colour); }
  Bgr Pixel(int x, int y) const {
    const uint8_t* p = Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
  }
  void SetPixel(int x, int y, Bgr c) {
    uint8_t* p = Row(y) + 3 * x;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
};

class AlphaMask : public PixelPlane<1> {
 public:
  using PixelPlane<1>::PixelPlane;
  void FillAll(uint8_t value);
  uint8_t At(int x, int y) const { return Row(y)[x]; }
};

extern template class PixelPlane<1>;
extern template class PixelPlane<3>;

}  // namespace ornalume
