#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rgbhist::cli {

// The folders rgbhist's modules may be in: beside the program (the build
// tree), and where an installation puts them, relative to the program's own
// folder. Only these, so that no folder of the caller's can slip a module in.
std::vector<std::filesystem::path> ProgramModuleFolders();

// Opens module `file` from the first of `folders` that holds it, for the
// rest of the process, and returns the address of its function `entry`.
// Throws base::Exception "cannot WHAT: FILE: REASON" when no folder gives
// it, for the file whose counting needed it.
void* LoadModuleEntry(const std::vector<std::filesystem::path>& folders, const char* file, const char* entry,
                      const std::string& what);

}  // namespace rgbhist::cli
