// SPDX-License-Identifier: MIT
// The AVIF encoder on libavif with libaom, and the entry points the engine looks up after loading
// this module.
#include <avif/avif.h>

#include <memory>
#include <string>

#include "compose/codec/encoder_abi.h"
#include "compose/codec/image_types.h"
#include "compose/codec/module_message.h"

namespace {

using ornalume::CodecError;

// Deleters that let unique_ptr release libavif's image, encoder and output buffer on every early
// return below.
struct ImageFree {
  void operator()(avifImage* i) const { avifImageDestroy(i); }
};
struct EncoderFree {
  void operator()(avifEncoder* e) const { avifEncoderDestroy(e); }
};
struct DataFree {
  void operator()(avifRWData* d) const { avifRWDataFree(d); }
};

// Copies "AVIF: " and the reason into the caller's message buffer and returns the error as the int
// the C entry point gives back.
int Fail(CodecError e, const std::string& why, char* message, size_t message_size) {
  ornalume::CopyModuleMessage("AVIF: " + why, message, message_size);
  return static_cast<int>(e);
}

// Running out of memory maps to kTooLarge and every other libavif failure to kWriteFailed, with
// libavif's own text as the reason.
int Fail(avifResult r, char* message, size_t message_size) {
  const CodecError e = r == AVIF_RESULT_OUT_OF_MEMORY ? CodecError::kTooLarge : CodecError::kWriteFailed;
  return Fail(e, avifResultToString(r), message, message_size);
}

// Quality onto the AV1 quantizer as later libavif versions map it: 100 is 0, 1 is 62.
int QuantizerOf(int quality) {
  // Integer rounding of a linear map onto 0..63: quality 50 gives (50 × 63 + 50) / 100 = 32, and
  // quality 100 gives 50 / 100 = 0.
  return ((100 - quality) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

}  // namespace

// Reports the ORNALUME_ENCODER_ABI this module was built with.
extern "C" __attribute__((visibility("default"))) int ornalume_encoder_abi(void) {
  return ORNALUME_ENCODER_ABI;
}

// Returns 0 once the encoded file has been handed to output->append, otherwise a CodecError code
// with a reason written into message.
extern "C" __attribute__((visibility("default"))) int ornalume_encode(const OrnalumeEncodePicture* picture,
                                                                      const OrnalumeEncodeSettings* settings,
                                                                      const OrnalumeEncodeMetadata* metadata,
                                                                      const OrnalumeEncodeOutput* output,
                                                                      char* message, size_t message_size) {
  try {
    // Fails with kUnsupported before allocating anything when the libavif in use cannot encode
    // through libaom.
    if (avifCodecName(AVIF_CODEC_CHOICE_AOM, AVIF_CODEC_FLAG_CAN_ENCODE) == nullptr)
      return Fail(CodecError::kUnsupported, "libavif has no AV1 encoder", message, message_size);
    // An 8-bit 4:2:0 image of the picture's size; its YUV planes are filled by the RGB conversion
    // below.
    std::unique_ptr<avifImage, ImageFree> image(avifImageCreate(static_cast<uint32_t>(picture->width),
                                                                static_cast<uint32_t>(picture->height), 8,
                                                                AVIF_PIXEL_FORMAT_YUV420));
    if (!image)
      return Fail(AVIF_RESULT_OUT_OF_MEMORY, message, message_size);
    // sRGB, in the matrix and range avifenc gives a PNG.
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    image->yuvRange = AVIF_RANGE_FULL;
    // With a profile present, the primaries and transfer are set to unspecified; the matrix and
    // full range stay, since the YUV conversion still needs them.
    if (metadata->icc_size > 0) {
      // The profile says what the pixels are; code points beside it would only contradict it.
      image->colorPrimaries = AVIF_COLOR_PRIMARIES_UNSPECIFIED;
      image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED;
      avifImageSetProfileICC(image.get(), metadata->icc, metadata->icc_size);
    }
    if (metadata->exif_size > 0)
      avifImageSetMetadataExif(image.get(), metadata->exif, metadata->exif_size);
    if (metadata->xmp_size > 0)
      avifImageSetMetadataXMP(image.get(), metadata->xmp, metadata->xmp_size);
    // Describes the caller's buffer in place: 8-bit BGR rows, stride bytes apart. The const_cast
    // is there only because avifRGBImage's field is not const; the conversion reads the pixels.
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = const_cast<uint8_t*>(picture->pixels);
    rgb.rowBytes = static_cast<uint32_t>(picture->stride);
    avifResult r = avifImageRGBToYUV(image.get(), &rgb);
    if (r != AVIF_RESULT_OK)
      return Fail(r, message, message_size);

    std::unique_ptr<avifEncoder, EncoderFree> encoder(avifEncoderCreate());
    if (!encoder)
      return Fail(AVIF_RESULT_OUT_OF_MEMORY, message, message_size);
    encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->maxThreads = settings->threads;
    encoder->speed = settings->speed;
    // Setting the minimum and maximum quantizer equal gives every frame the single quantizer
    // derived from quality.
    encoder->minQuantizer = encoder->maxQuantizer = QuantizerOf(settings->quality);
    avifRWData data = AVIF_DATA_EMPTY;
    // Points at the stack struct, so avifRWDataFree frees only the bytes the encoder wrote, on
    // both the failing and the succeeding path.
    std::unique_ptr<avifRWData, DataFree> owned(&data);
    r = avifEncoderWrite(encoder.get(), image.get(), &data);
    if (r != AVIF_RESULT_OK)
      return Fail(r, message, message_size);
    // append returning 0 counts as a failure and is reported as out of memory.
    if (output->append(output->context, data.data, data.size) == 0)
      return Fail(CodecError::kWriteFailed, "out of memory", message, message_size);
    return 0;
  } catch (...) {
    // Keeps any C++ exception from crossing the C entry point, reporting it as a write failure.
    return Fail(CodecError::kWriteFailed, "out of memory", message, message_size);
  }
}
