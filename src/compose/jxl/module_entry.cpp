// SPDX-License-Identifier: MIT
// The JPEG XL encoder on libjxl, and the entry points the engine looks up after loading this
// module.
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compose/codec/encoder_abi.h"
#include "compose/codec/image_types.h"
#include "compose/codec/module_message.h"

namespace {

using ornalume::CodecError;

struct EncoderFree {
  void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};
struct RunnerFree {
  void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};
struct BlockFree {
  void operator()(uint8_t* block) const { std::free(block); }
};
using Block = std::unique_ptr<uint8_t, BlockFree>;

// The packed copy libjxl reads once, and the room for the file. Fresh small pages cost a fault
// each, several microseconds on a virtual machine and many times their copying, so a large block
// asks for huge pages (only advice: without them it faults in as usual).
Block AllocateBlock(size_t bytes) {
  constexpr size_t kHugePage = size_t{2} << 20;
  if (bytes < kHugePage)
    return Block(static_cast<uint8_t*>(std::malloc(bytes)));
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  Block block(static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded)));
#if defined(MADV_HUGEPAGE)
  if (block)
    (void)madvise(block.get(), rounded, MADV_HUGEPAGE);
#endif
  return block;
}

// Blue-green-red rows into libjxl's packed red-green-blue, in bands of rows shared out on the
// encoder's own threads.
struct PackJob {
  const OrnalumeEncodePicture* picture;
  uint8_t* packed;
  static constexpr uint32_t kBandRows = 64;
  uint32_t Bands() const { return (static_cast<uint32_t>(picture->height) + kBandRows - 1) / kBandRows; }
};

JxlParallelRetCode NoInit(void* /*job*/, size_t /*threads*/) {
  return 0;
}

void PackBand(void* opaque, uint32_t band, size_t /*thread*/) {
  const auto* job = static_cast<const PackJob*>(opaque);
  const size_t width = static_cast<size_t>(job->picture->width);
  const size_t first = size_t{band} * PackJob::kBandRows;
  const size_t end = std::min(first + PackJob::kBandRows, static_cast<size_t>(job->picture->height));
  for (size_t y = first; y < end; ++y) {
    const uint8_t* s = job->picture->pixels + static_cast<ptrdiff_t>(y) * job->picture->stride;
    uint8_t* d = job->packed + y * width * 3;
    for (size_t x = 0; x < width * 3; x += 3) {
      d[x] = s[x + 2];
      d[x + 1] = s[x + 1];
      d[x + 2] = s[x];
    }
  }
}

int Fail(CodecError e, const std::string& why, char* message, size_t message_size) {
  ornalume::CopyModuleMessage("JPEG XL: " + why, message, message_size);
  return static_cast<int>(e);
}

// Quality onto the Butteraugli distance as later libjxl versions map it (JxlEncoderDistanceFromQuality;
// from 30 up the same as cjxl's -q), except that 100 is 0.1 here, the finest lossy distance: the
// exact pixels are asked for as lossless.
float DistanceOf(int quality) {
  const float q = static_cast<float>(quality);
  return q >= 30 ? 0.1f + (100 - q) * 0.09f : 53.0f / 3000.0f * q * q - 23.0f / 20.0f * q + 25.0f;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ornalume_encoder_abi(void) {
  return ORNALUME_ENCODER_ABI;
}

extern "C" __attribute__((visibility("default"))) int ornalume_encode(const OrnalumeEncodePicture* picture,
                                                                      const OrnalumeEncodeSettings* settings,
                                                                      const OrnalumeEncodeMetadata* metadata,
                                                                      const OrnalumeEncodeOutput* output,
                                                                      char* message, size_t message_size) {
  try {
    const size_t width = static_cast<size_t>(picture->width);
    const size_t height = static_cast<size_t>(picture->height);
    std::unique_ptr<JxlEncoder, EncoderFree> encoder(JxlEncoderCreate(nullptr));
    std::unique_ptr<void, RunnerFree> runner(
        JxlThreadParallelRunnerCreate(nullptr, static_cast<size_t>(std::max(settings->threads, 1))));
    if (!encoder || !runner)
      return Fail(CodecError::kTooLarge, "out of memory", message, message_size);
    if (JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "cannot start the threads", message, message_size);
    // libjxl takes RGB only: the rows are turned around into one packed copy, which it reads
    // into its own planes as the frame is added.
    const size_t packedSize = width * height * 3;
    Block packed = AllocateBlock(packedSize);
    if (!packed)
      return Fail(CodecError::kTooLarge, "out of memory", message, message_size);
    PackJob pack{picture, packed.get()};
    if (JxlThreadParallelRunner(runner.get(), &pack, NoInit, PackBand, 0, pack.Bands()) != 0)
      return Fail(CodecError::kWriteFailed, "cannot start the threads", message, message_size);
    const bool boxes = metadata->exif_size > 0 || metadata->xmp_size > 0;
    if (boxes && JxlEncoderUseBoxes(encoder.get()) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "cannot keep the metadata", message, message_size);
    const bool lossless = settings->lossless != 0;
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(width);
    info.ysize = static_cast<uint32_t>(height);
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = 0;
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "the picture's size is refused", message, message_size);
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    if ((metadata->icc_size > 0 ? JxlEncoderSetICCProfile(encoder.get(), metadata->icc, metadata->icc_size)
                                : JxlEncoderSetColorEncoding(encoder.get(), &colour)) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "cannot set the colour space", message, message_size);
    if (metadata->exif_size > 0) {
      // The box starts with where the TIFF header lies in it: right after these four bytes.
      std::vector<uint8_t> exif(4, 0);
      exif.insert(exif.end(), metadata->exif, metadata->exif + metadata->exif_size);
      if (JxlEncoderAddBox(encoder.get(), "Exif", exif.data(), exif.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
        return Fail(CodecError::kWriteFailed, "cannot add the EXIF box", message, message_size);
    }
    if (metadata->xmp_size > 0 && JxlEncoderAddBox(encoder.get(), "xml ", metadata->xmp, metadata->xmp_size,
                                                   JXL_FALSE) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "cannot add the XMP box", message, message_size);
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    if (frame == nullptr ||
        JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, settings->speed) !=
            JXL_ENC_SUCCESS ||
        (lossless ? JxlEncoderSetFrameLossless(frame, JXL_TRUE)
                  : JxlEncoderSetFrameDistance(frame, DistanceOf(settings->quality))) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "bad settings", message, message_size);
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(frame, &format, packed.get(), packedSize) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "the picture is refused", message, message_size);
    JxlEncoderCloseInput(encoder.get());
    packed.reset();

    // libjxl holds the whole file in one queue and moves what is left of it to the front after
    // each piece it hands out, so the pieces are asked for as large as the file is likely to be:
    // the size of the pixels (only the pages written cost anything), and twice that when it
    // does not suffice.
    size_t room = packedSize + (size_t{64} << 10);
    for (;;) {
      const Block chunk = AllocateBlock(room);
      if (!chunk)
        return Fail(CodecError::kTooLarge, "out of memory", message, message_size);
      uint8_t* next = chunk.get();
      size_t left = room;
      const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &left);
      const size_t made = room - left;
      if (made > 0 && output->append(output->context, chunk.get(), made) == 0)
        return Fail(CodecError::kWriteFailed, "out of memory", message, message_size);
      if (status == JXL_ENC_SUCCESS)
        return 0;
      if (status != JXL_ENC_NEED_MORE_OUTPUT)
        return Fail(CodecError::kWriteFailed, "the encoder failed", message, message_size);
      room *= 2;
    }
  } catch (...) {
    return Fail(CodecError::kWriteFailed, "out of memory", message, message_size);
  }
}
