// SPDX-License-Identifier: MIT
#include "compose/codec/metafile_codec.h"

#include <string>

#include "compose/codec/metafile_abi.h"
#include "compose/codec/own_module.h"

namespace ornalume {

namespace {

// Decodes WMF and EMF by handing the bytes to a separately loaded renderer through the plain C
// boundary, with the caller's RasterImage as its canvas. Render first checks that the module
// loaded, and turns a load failure into an unsupported result that names the format. The renderer
// sizes and fills the picture through ResizeCanvas and CanvasRow, which recover the RasterImage
// from the canvas context.
constexpr const char* kEntryPoints[] = {ORNALUME_METAFILE_RENDER_SYMBOL};
constexpr OwnModuleWanted kWanted{kMetafileModuleName, "the metafile renderer", ORNALUME_METAFILE_ABI_SYMBOL,
                                  ORNALUME_METAFILE_ABI, kEntryPoints};

// Loaded on the first metafile, once for the process: a module that pulls in glib is never
// unloaded.
const OwnModule& Module() {
  // A function-local static, so the load runs on the first call only, and its outcome, a failure
  // included, is kept for the process.
  static const OwnModule module = LoadOwnModule(kWanted);
  return module;
}

int ResizeCanvas(void* context, int width, int height) {
  // The renderer reads 0 as a picture it cannot hold, so a failed Resize ends the render.
  return static_cast<RasterImage*>(context)->Resize(width, height) ? 1 : 0;
}

uint8_t* CanvasRow(void* context, int y) {
  return static_cast<RasterImage*>(context)->Row(y);
}

CodecResult Render(int kind, const char* format_name, std::span<const uint8_t> data, RasterImage& out) {
  const OwnModule& module = Module();
  if (!module.loaded())
    return CodecResult::Fail(CodecError::kUnsupported, std::string(format_name) + ": " + module.failure);
  const auto render = module.Entry<OrnalumeRenderMetafileFn>(ORNALUME_METAFILE_RENDER_SYMBOL);
  const OrnalumeMetafileCanvas canvas{&out, &ResizeCanvas, &CanvasRow};
  char message[512] = {};
  // ModuleOutcome turns the renderer's return code, 0 or a CodecError value, and its message into
  // the result.
  return ModuleOutcome(render(kind, data.data(), data.size(), &canvas, message, sizeof message), message);
}

}  // namespace

std::vector<std::filesystem::path> MetafileModuleLocations() {
  return OwnModuleLocations(kMetafileModuleName);
}

CodecResult DecodeWmfMemory(std::span<const uint8_t> data, RasterImage& out) {
  return Render(ORNALUME_METAFILE_WMF, "WMF", data, out);
}

CodecResult DecodeEmfMemory(std::span<const uint8_t> data, RasterImage& out) {
  return Render(ORNALUME_METAFILE_EMF, "EMF", data, out);
}

}  // namespace ornalume
