/*
 * Puts off loading the metafile player until the first picture needs it, then passes the calls on
 * to it. Render and Rasterize both end in the locked call, where Module loads the player once and
 * keeps its pointer for later calls.
 */
#include "cli/LoadedMetafileRasterizer.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "cli/MetafileModule.h"
#include "cli/ModuleLoading.h"

namespace rgbhist::cli {

namespace {

const picture::MetafileRasterizer* LoadModule(const std::vector<std::filesystem::path>& folders) {
  const auto entry = reinterpret_cast<MetafileModuleEntry>(
      LoadModuleEntry(folders, kMetafileModuleFile, kMetafileModuleEntry, "play metafiles"));
  return entry();
}

}  // namespace

LoadedMetafileRasterizer::LoadedMetafileRasterizer() : folders_(ProgramModuleFolders()) {}

LoadedMetafileRasterizer::LoadedMetafileRasterizer(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}

// Call with mutex_ held, as it guards module_. When loading throws, module_ stays null and the
// next metafile tries again.
const picture::MetafileRasterizer& LoadedMetafileRasterizer::Module() const {
  if (module_ == nullptr) module_ = LoadModule(folders_);
  return *module_;
}

void LoadedMetafileRasterizer::Render(const picture::TMetafile& metafile, int width, int height,
                                      std::span<std::uint8_t> bgra) const {
  // Goes through Rasterize for its lock, which must not be taken here too: the mutex is not
  // recursive.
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
