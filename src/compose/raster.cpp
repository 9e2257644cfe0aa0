// SPDX-License-Identifier: MIT
#include "compose/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <malloc.h>
#else
#include <sys/mman.h>
#endif
#include <new>
#include <utility>

namespace ornalume {

namespace plane_memory {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;

// A plane is written whole right after it is made. Fresh small pages handed out one fault at a
// time cost far more than their zeroing (several microseconds each on a virtual machine), so
// they are asked for in one call; a system without the call faults them in as usual.
void Prefault([[maybe_unused]] uint8_t* begin, [[maybe_unused]] size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  constexpr uintptr_t kPage = 4096;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(kPage - 1);
  if (first < last)
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}
constexpr size_t kPrefaultFrom = size_t{64} << 10;
}  // namespace

uint8_t* Allocate(size_t bytes) {
#if defined(_WIN32)
  if (bytes < kHugePage)
    return static_cast<uint8_t*>(_aligned_malloc(bytes, 16));
#else
  if (bytes < kHugePage) {
    auto* block = static_cast<uint8_t*>(std::malloc(bytes));
    if (block != nullptr && bytes >= kPrefaultFrom)
      Prefault(block, bytes);
    return block;
  }
#endif
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
#if defined(_WIN32)
  return static_cast<uint8_t*>(_aligned_malloc(rounded, kHugePage));
#else
  void* block = std::aligned_alloc(kHugePage, rounded);
#if defined(MADV_HUGEPAGE)
  // Only advice: where the system has no huge pages to give, the block stays as it is. The
  // part past the last whole huge page of what was asked for keeps small pages: a touch there
  // would otherwise make up to 2 MiB resident that nobody uses.
  const size_t whole = bytes / kHugePage * kHugePage;
  if (block != nullptr) {
    (void)madvise(block, whole, MADV_HUGEPAGE);
    Prefault(static_cast<uint8_t*>(block) + whole, bytes - whole);
  }
#endif
  return static_cast<uint8_t*>(block);
#endif
}

void Discard(uint8_t* block, size_t blockBytes, size_t begin, size_t bytes) {
#if defined(MADV_DONTNEED)
  if (blockBytes < kHugePage || block == nullptr)
    return;
  const size_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const size_t last = std::min(begin + bytes, blockBytes) / kHugePage * kHugePage;
  if (first < last)
    (void)madvise(block + first, last - first, MADV_DONTNEED);
#else
  (void)block;
  (void)blockBytes;
  (void)begin;
  (void)bytes;
#endif
}

void Release(uint8_t* block) {
#if defined(_WIN32)
  _aligned_free(block);  // every block comes from _aligned_malloc on this platform
#else
  std::free(block);
#endif
}

}  // namespace plane_memory

bool PixelCountAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPixels && height <= kMaxPixels &&
         width * height <= kMaxPixels;
}

template <int Channels>
PixelPlane<Channels>::PixelPlane() {
  (void)Resize(1, 1);
  std::memset(data_.get(), 255, ByteSize());
}

template <int Channels>
PixelPlane<Channels>::PixelPlane(const PixelPlane& other) {
  *this = other;
}

template <int Channels>
PixelPlane<Channels>& PixelPlane<Channels>::operator=(const PixelPlane& other) {
  if (this == &other)
    return *this;
  if (!Resize(other.width_, other.height_))
    throw std::bad_alloc();
  std::memcpy(data_.get(), other.data_.get(), other.ByteSize());
  return *this;
}

template <int Channels>
PixelPlane<Channels>::PixelPlane(PixelPlane&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      stride_(other.stride_),
      capacity_(other.capacity_),
      data_(std::move(other.data_)) {
  other.width_ = other.height_ = 0;
  other.stride_ = 0;
  other.capacity_ = 0;
}

template <int Channels>
PixelPlane<Channels>& PixelPlane<Channels>::operator=(PixelPlane&& other) noexcept {
  if (this == &other)
    return *this;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  stride_ = std::exchange(other.stride_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  data_ = std::move(other.data_);
  return *this;
}

template <int Channels>
void PixelPlane<Channels>::DiscardRows(int begin, int end) {
  begin = std::clamp(begin, 0, height_);
  end = std::clamp(end, begin, height_);
  plane_memory::Discard(data_.get(), capacity_, static_cast<size_t>(stride_) * static_cast<size_t>(begin),
                        static_cast<size_t>(stride_) * static_cast<size_t>(end - begin));
}

template <int Channels>
bool PixelPlane<Channels>::Resize(int width, int height) {
  if (!PixelCountAllowed(width, height))
    return false;
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(width) * Channels;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  if (bytes > capacity_) {
    std::unique_ptr<uint8_t, plane_memory::Deleter> fresh(plane_memory::Allocate(bytes));
    if (!fresh)
      return false;
    data_ = std::move(fresh);
    capacity_ = bytes;
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  return true;
}

template <int Channels>
void PixelPlane<Channels>::CopyRectFrom(const PixelPlane& src, Rect srcRect, int dx, int dy) {
  // Clip the source rectangle to the source, moving the destination with it.
  if (srcRect.left < 0) {
    dx -= srcRect.left;
    srcRect.left = 0;
  }
  if (srcRect.top < 0) {
    dy -= srcRect.top;
    srcRect.top = 0;
  }
  srcRect.right = std::min(srcRect.right, src.width_);
  srcRect.bottom = std::min(srcRect.bottom, src.height_);
  // Then clip the destination, moving the source with it.
  if (dx < 0) {
    srcRect.left -= dx;
    dx = 0;
  }
  if (dy < 0) {
    srcRect.top -= dy;
    dy = 0;
  }
  const int w = std::min(srcRect.right - srcRect.left, width_ - dx);
  const int h = std::min(srcRect.bottom - srcRect.top, height_ - dy);
  if (w <= 0 || h <= 0)
    return;
  const size_t bytes = static_cast<size_t>(w) * Channels;
  for (int y = 0; y < h; ++y) {
    std::memmove(Row(dy + y) + static_cast<std::ptrdiff_t>(dx) * Channels,
                 src.Row(srcRect.top + y) + static_cast<std::ptrdiff_t>(srcRect.left) * Channels, bytes);
  }
}

template class PixelPlane<1>;
template class PixelPlane<3>;

void RasterImage::Fill(Rect rect, Bgr colour) {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, Width());
  rect.bottom = std::min(rect.bottom, Height());
  if (rect.Width() <= 0 || rect.Height() <= 0)
    return;
  const bool grey = colour.b == colour.g && colour.g == colour.r;
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint8_t* p = Row(y) + 3 * static_cast<std::ptrdiff_t>(rect.left);
    if (grey) {
      std::memset(p, colour.b, 3 * static_cast<size_t>(rect.Width()));
      continue;
    }
    for (int x = rect.left; x < rect.right; ++x, p += 3) {
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
  }
}

void AlphaMask::FillAll(uint8_t value) {
  std::memset(Data(), value, ByteSize());
}

}  // namespace ornalume
