// SPDX-License-Identifier: MIT
// The JPEG XL encoder on libjxl, and the entry points the engine looks up after loading this
// module.
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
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
    // libjxl takes RGB only: the rows are turned around into one packed copy.
    std::vector<uint8_t> rgb(width * height * 3);
    for (size_t y = 0; y < height; ++y) {
      const uint8_t* s = picture->pixels + static_cast<ptrdiff_t>(y) * picture->stride;
      uint8_t* d = rgb.data() + y * width * 3;
      for (size_t x = 0; x < width * 3; x += 3) {
        d[x] = s[x + 2];
        d[x + 1] = s[x + 1];
        d[x + 2] = s[x];
      }
    }

    std::unique_ptr<JxlEncoder, EncoderFree> encoder(JxlEncoderCreate(nullptr));
    std::unique_ptr<void, RunnerFree> runner(
        JxlThreadParallelRunnerCreate(nullptr, static_cast<size_t>(std::max(settings->threads, 1))));
    if (!encoder || !runner)
      return Fail(CodecError::kTooLarge, "out of memory", message, message_size);
    if (JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_ENC_SUCCESS)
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
    if (JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size()) != JXL_ENC_SUCCESS)
      return Fail(CodecError::kWriteFailed, "the picture is refused", message, message_size);
    JxlEncoderCloseInput(encoder.get());
    rgb = std::vector<uint8_t>();

    std::vector<uint8_t> chunk(size_t{1} << 20);
    for (;;) {
      uint8_t* next = chunk.data();
      size_t room = chunk.size();
      const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &room);
      const size_t made = chunk.size() - room;
      if (made > 0 && output->append(output->context, chunk.data(), made) == 0)
        return Fail(CodecError::kWriteFailed, "out of memory", message, message_size);
      if (status == JXL_ENC_SUCCESS)
        return 0;
      if (status != JXL_ENC_NEED_MORE_OUTPUT)
        return Fail(CodecError::kWriteFailed, "the encoder failed", message, message_size);
    }
  } catch (...) {
    return Fail(CodecError::kWriteFailed, "out of memory", message, message_size);
  }
}
