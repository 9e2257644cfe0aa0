// SPDX-License-Identifier: MIT
#include "bench_jpeg_baseline.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace ornalume::bench {

namespace {

// libjpeg hands error_exit only the err pointer, which points at base; keeping base first lets
// that pointer be cast back to the whole ErrorTrap to reach jump.
struct ErrorTrap {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Installed as error_exit in place of libjpeg's default, which ends the process; it jumps back
// into whichever function armed the trap, which then destroys its struct and returns false.
void TrapError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// The longjmp target holds only trivially destructible locals; jpeg_destroy_* runs once on
// every way out.
bool EncodeInto(const uint8_t* pixels, std::ptrdiff_t stride, int width, int height, int quality,
                unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  ErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.base);
  trap.base.error_exit = TrapError;
  // setjmp returns 0 when first armed and 1 when TrapError jumps back, so this branch runs only
  // after a libjpeg error.
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // With *buffer null, jpeg_mem_dest allocates the output itself and grows it as needed;
  // EncodeJpeg frees it with std::free.
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  // TRUE forces baseline-compatible quantization tables.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is non-const, but rows are only read; row n starts at pixels + n *
    // stride, so padded rows work.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::ptrdiff_t>(cinfo.next_scanline) * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Reads only the header, never starting the decompress, so the caller can size the image before
// DecodeInto reads the same bytes again.
bool ReadHeader(const unsigned char* data, unsigned long size, int* width, int* height) {
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.base);
  trap.base.error_exit = TrapError;
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  *width = static_cast<int>(cinfo.image_width);
  *height = static_cast<int>(cinfo.image_height);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool DecodeInto(const unsigned char* data, unsigned long size, uint8_t* pixels, std::ptrdiff_t stride,
                int height) {
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.base);
  trap.base.error_exit = TrapError;
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  // The height bound keeps the loop from writing more rows than the pixel buffer holds.
  while (cinfo.output_scanline < cinfo.output_height && static_cast<int>(cinfo.output_scanline) < height) {
    JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Decodes at 1/denominator scale and throws every row away, so only the decode work is timed.
bool DecodeScaled(std::FILE* file, int denominator) {
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  cinfo.err = jpeg_std_error(&trap.base);
  trap.base.error_exit = TrapError;
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denominator);
  jpeg_start_decompress(&cinfo);
  // One output row from libjpeg's image pool, released by libjpeg itself; a 6000-wide photo at 1/8
  // gives 750 * 3 = 2250 bytes.
  JSAMPARRAY row =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                 cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components), 1);
  while (cinfo.output_scanline < cinfo.output_height)
    jpeg_read_scanlines(&cinfo, row, 1);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

// Returns false when the file cannot be opened; otherwise the file is closed whatever the decode
// returns.
bool DecodeJpegFileScaled(const std::string& path, int denominator) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  const bool ok = DecodeScaled(file, denominator);
  std::fclose(file);
  return ok;
}

bool EncodeJpeg(const RasterImage& image, int quality, std::vector<uint8_t>& out) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok =
      EncodeInto(image.Data(), image.Stride(), image.Width(), image.Height(), quality, &buffer, &size);
  // out is changed only on success, but the buffer is freed either way, since libjpeg may have
  // allocated it before failing.
  if (ok)
    out.assign(buffer, buffer + size);
  std::free(buffer);
  return ok;
}

bool DecodeJpegFull(const std::vector<uint8_t>& jpeg, RasterImage& image) {
  int width = 0;
  int height = 0;
  if (!ReadHeader(jpeg.data(), jpeg.size(), &width, &height))
    return false;
  // Resizes only when the size differs, so an image reused across benchmark iterations keeps its
  // buffer.
  if ((image.Width() != width || image.Height() != height) && !image.Resize(width, height))
    return false;
  return DecodeInto(jpeg.data(), jpeg.size(), image.Data(), image.Stride(), image.Height());
}

}  // namespace ornalume::bench
