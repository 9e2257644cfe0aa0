// SPDX-License-Identifier: MIT
// The entry points the engine looks up after loading this module.
#include <new>

#include "compose/codec/module_message.h"
#include "compose/metafile/renderers.h"

namespace ornalume::metafile {

// Exported C entry points let the engine ask for the module's ABI and draw a WMF or EMF file onto
// its canvas. The kind picks the renderer, whose Outcome comes back as an error code, with its
// message copied into the caller's buffer. The BGRX row copier that both renderers share is here
// too.
void CopyBgrxRows(const uint8_t* pixels, size_t stride, int width, int height,
                  const OrnalumeMetafileCanvas& canvas) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = pixels + static_cast<size_t>(y) * stride;
    uint8_t* d = canvas.row(canvas.context, y);
    // Each source pixel takes 4 bytes and each canvas pixel 3, so a width of 2 reads 8 bytes and
    // writes 6, dropping the unused byte.
    for (int x = 0; x < width; ++x, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

}  // namespace ornalume::metafile

extern "C" __attribute__((visibility("default"))) int ornalume_metafile_abi(void) {
  return ORNALUME_METAFILE_ABI;
}

extern "C" __attribute__((visibility("default"))) int ornalume_render_metafile(
    int kind, const uint8_t* data, size_t size, const OrnalumeMetafileCanvas* canvas, char* message,
    size_t message_size) {
  using ornalume::CodecError;
  namespace mf = ornalume::metafile;
  mf::Outcome outcome;
  // Only bad_alloc is caught; it becomes kTooLarge.
  try {
    const std::span<const uint8_t> bytes(data, size);
    if (canvas == nullptr || data == nullptr)
      outcome = {CodecError::kUnsupported, "metafile: nothing to draw on"};
    else if (kind == ORNALUME_METAFILE_WMF)
      outcome = mf::RenderWmf(bytes, *canvas);
    else if (kind == ORNALUME_METAFILE_EMF)
      outcome = mf::RenderEmf(bytes, *canvas);
    else
      outcome = {CodecError::kUnsupported, "metafile: unknown kind"};
  } catch (const std::bad_alloc&) {
    outcome = {CodecError::kTooLarge, "metafile: out of memory"};
  }
  // On success the message is empty and is still copied.
  ornalume::CopyModuleMessage(outcome.message, message, message_size);
  return static_cast<int>(outcome.error);
}
