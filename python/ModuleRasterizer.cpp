#include "python/ModuleRasterizer.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "cli/LoadedMetafileRasterizer.h"

namespace rgbhist::python {

namespace {

// Any object of this shared object tells dladdr which file holds it.
const int kAnchor = 0;

std::vector<std::filesystem::path> ModuleFolders() {
  Dl_info info{};
  if (::dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const std::filesystem::path self = std::filesystem::absolute(info.dli_fname, error);
  if (error) return {};
  const std::filesystem::path folder = self.parent_path();
  return {folder, folder / RGBHIST_MODULE_DIR_FROM_PYTHON};
}

}  // namespace

const picture::MetafileRasterizer& ModuleRasterizer() {
  // Never destroyed: Qt may run inside the module until the process ends.
  static const auto* rasterizer = new cli::LoadedMetafileRasterizer(ModuleFolders());
  return *rasterizer;
}

}  // namespace rgbhist::python
