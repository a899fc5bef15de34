#include "cli/LoadedMetafileRasterizer.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "cli/MetafileModule.h"

namespace rgbhist::cli {

namespace {

// Where the module may be: beside the program (the build tree), or where an
// installation puts it, relative to the program's own folder. Only these,
// so that no folder of the caller's can slip a module in.
std::vector<std::filesystem::path> ProgramFolders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder, folder / RGBHIST_MODULE_DIR_FROM_BIN};
}

const picture::MetafileRasterizer* LoadModule(const std::vector<std::filesystem::path>& folders) {
  std::string reason = "not found";
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path candidate = folder / kMetafileModuleFile;
    if (!std::filesystem::exists(candidate)) continue;
    // Never unloaded: Qt keeps running inside it until the process ends.
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      reason = ::dlerror();
      continue;
    }
    auto entry = reinterpret_cast<MetafileModuleEntry>(::dlsym(handle, kMetafileModuleEntry));
    if (entry != nullptr) return entry();
    reason = candidate.string() + " has no " + kMetafileModuleEntry;
  }
  throw base::Exception(std::string("cannot play metafiles: ") + kMetafileModuleFile + ": " + reason);
}

}  // namespace

LoadedMetafileRasterizer::LoadedMetafileRasterizer() : folders_(ProgramFolders()) {}

LoadedMetafileRasterizer::LoadedMetafileRasterizer(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}

const picture::MetafileRasterizer& LoadedMetafileRasterizer::Module() const {
  if (module_ == nullptr) module_ = LoadModule(folders_);
  return *module_;
}

void LoadedMetafileRasterizer::Render(const picture::TMetafile& metafile, int width, int height,
                                      std::span<std::uint8_t> bgra) const {
  Rasterize(metafile, width, height, bgra);
}

picture::MetafileRendering LoadedMetafileRasterizer::Rasterize(const picture::TMetafile& metafile, int width,
                                                               int height, std::span<std::uint8_t> bgra) const {
  // Qt runs in one thread at a time here: its GUI module is started once, and
  // every metafile is played under the lock.
  const std::lock_guard lock(mutex_);
  return Module().Rasterize(metafile, width, height, bgra);
}

}  // namespace rgbhist::cli
