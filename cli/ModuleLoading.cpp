#include "cli/ModuleLoading.h"

#include <dlfcn.h>

#include <system_error>

#include "base/Exception.h"

namespace rgbhist::cli {

std::vector<std::filesystem::path> ProgramModuleFolders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder, folder / RGBHIST_MODULE_DIR_FROM_BIN};
}

void* LoadModuleEntry(const std::vector<std::filesystem::path>& folders, const char* file, const char* entry,
                      const std::string& what) {
  std::string reason = "not found";
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path candidate = folder / file;
    if (!std::filesystem::exists(candidate)) continue;
    // Never unloaded: what it returns lives until the process ends. Its
    // symbols are bound as they are first called, as the program's own are,
    // rather than every one of its libraries' at once.
    void* handle = ::dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      reason = ::dlerror();
      continue;
    }
    if (void* address = ::dlsym(handle, entry)) return address;
    reason = candidate.string() + " has no " + entry;
  }
  throw base::Exception("cannot " + what + ": " + file + ": " + reason);
}

}  // namespace rgbhist::cli
