// Runs a fuzz target on saved inputs, without the fuzzer: how a corpus and
// the findings kept from earlier runs are checked again with any compiler.
//   fuzz_X_replay [--quiet] FILE-OR-FOLDER...
// A folder is walked for its files, in sorted order; one that does not exist
// holds nothing. A crash or a sanitizer report ends the program; otherwise
// it prints each input (unless --quiet) and the number replayed.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as with libFuzzer: a target that needs set-up defines it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& argument) {
  if (!std::filesystem::is_directory(argument)) {
    return std::filesystem::exists(argument) ? std::vector{argument} : std::vector<std::filesystem::path>{};
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argument)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  bool quiet = false;
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--quiet") {
      quiet = true;
      continue;
    }
    for (const std::filesystem::path& file : Inputs(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(data.data(), data.size());
      ++replayed;
      if (!quiet) std::cout << file.string() << ": ok\n";
    }
  }
  std::cout << replayed << " inputs replayed\n";
  return 0;
}
