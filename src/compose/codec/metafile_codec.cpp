// SPDX-License-Identifier: MIT
#include "compose/codec/metafile_codec.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

#include "compose/codec/metafile_abi.h"

namespace ornalume {

namespace {

// The loaded module, once for the process: a module that pulls in glib is never unloaded.
struct MetafileModule {
  OrnalumeRenderMetafileFn render = nullptr;
  std::string failure;  // why it could not be loaded
};

MetafileModule LoadModule() {
  MetafileModule module;
  std::string tried;
  for (const std::filesystem::path& path : MetafileModuleLocations()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      module.failure =
          "the metafile renderer " + path.string() + " cannot be loaded: " + (why ? why : "unknown");
      return module;
    }
    auto abi = reinterpret_cast<OrnalumeMetafileAbiFn>(dlsym(handle, ORNALUME_METAFILE_ABI_SYMBOL));
    auto render = reinterpret_cast<OrnalumeRenderMetafileFn>(dlsym(handle, ORNALUME_METAFILE_RENDER_SYMBOL));
    if (abi == nullptr || render == nullptr || abi() != ORNALUME_METAFILE_ABI) {
      module.failure = "the metafile renderer " + path.string() + " does not belong to this program version";
      return module;
    }
    module.render = render;
    return module;
  }
  module.failure =
      std::string("the metafile renderer ") + kMetafileModuleName + " is missing (looked for " + tried + ")";
  return module;
}

const MetafileModule& Module() {
  static const MetafileModule module = LoadModule();
  return module;
}

int ResizeCanvas(void* context, int width, int height) {
  return static_cast<RasterImage*>(context)->Resize(width, height) ? 1 : 0;
}

uint8_t* CanvasRow(void* context, int y) {
  return static_cast<RasterImage*>(context)->Row(y);
}

CodecResult Render(int kind, const char* format_name, std::span<const uint8_t> data, RasterImage& out) {
  const MetafileModule& module = Module();
  if (module.render == nullptr)
    return CodecResult::Fail(CodecError::kUnsupported, std::string(format_name) + ": " + module.failure);
  const OrnalumeMetafileCanvas canvas{&out, &ResizeCanvas, &CanvasRow};
  char message[512] = {};
  const int rc = module.render(kind, data.data(), data.size(), &canvas, message, sizeof message);
  if (rc == 0)
    return CodecResult::Ok();
  const bool known = rc > 0 && rc <= static_cast<int>(CodecError::kWriteFailed);
  return CodecResult::Fail(known ? static_cast<CodecError>(rc) : CodecError::kCorrupt, message);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.parent_path();
}

}  // namespace

std::vector<std::filesystem::path> MetafileModuleLocations() {
  std::vector<std::filesystem::path> places;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&MetafileModuleLocations), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    std::error_code ec;
    const std::filesystem::path engine = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec)
      places.push_back(FolderOf(engine) / kMetafileModuleName);
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside_exe = FolderOf(exe) / kMetafileModuleName;
    if (places.empty() || places.front() != beside_exe)
      places.push_back(beside_exe);
  }
  return places;
}

CodecResult DecodeWmfMemory(std::span<const uint8_t> data, RasterImage& out) {
  return Render(ORNALUME_METAFILE_WMF, "WMF", data, out);
}

CodecResult DecodeEmfMemory(std::span<const uint8_t> data, RasterImage& out) {
  return Render(ORNALUME_METAFILE_EMF, "EMF", data, out);
}

}  // namespace ornalume
