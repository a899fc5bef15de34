#include "cli/InputList.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/GraphicsErrors.h"
#include "photo/PhotoFormat.h"
#include "picture/FileFormats.h"

namespace fs = std::filesystem;

namespace {

Input Unreadable(const std::string& name, const std::string& problem) {
  return {name, Input::Kind::Unreadable, problem};
}

Input FileNamed(const std::string& name) { return {name, Input::Kind::File, {}, IsMetafileName(name)}; }

std::string CannotOpenFolder(const std::string& name, const std::error_code& error) {
  return "Cannot open folder " + name + " (" + error.message() + ")";
}

void Walk(const fs::path& folder, std::vector<Input>& inputs) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  std::vector<fs::directory_entry> entries;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  if (error) {
    inputs.push_back(Unreadable(folder.string(), CannotOpenFolder(folder.string(), error)));
    return;
  }
  std::ranges::sort(entries, [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() < b.path().filename().native();
  });
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().string();
    error.clear();
    // The listing tells the kind of most entries, without a call per entry.
    const bool link = entry.is_symlink(error);
    const bool isFolder = !error && !link && entry.is_directory(error);
    if (error) {
      inputs.push_back(Unreadable(name, "Cannot read folder entry " + name + " (" + error.message() + ")"));
      continue;
    }
    if (isFolder) {
      Walk(entry.path(), inputs);
      continue;
    }
    if (!IsPictureName(entry.path().filename().string())) continue;
    const fs::file_status target = entry.status(error);
    if (!error && fs::is_regular_file(target)) {
      inputs.push_back(FileNamed(name));
    } else {
      // A dangling link, a pipe, a device: opening it would fail or wait.
      inputs.push_back(Unreadable(name, EFOpenError(name).Message()));
    }
  }
}

}  // namespace

bool IsPictureName(const std::string& name) {
  const std::string extension = FileExtension(name);
  return TFileFormatsList::Instance().Find(extension) != nullptr ||
         PhotoFormatOfExtension(extension) != PhotoFormat::None;
}

bool IsMetafileName(const std::string& name) {
  const TFileFormat* format = TFileFormatsList::Instance().Find(FileExtension(name));
  return format != nullptr && format->kind == TGraphicKind::Metafile;
}

std::vector<Input> ListInputs(const std::vector<std::string>& arguments) {
  std::vector<Input> inputs;
  for (const std::string& argument : arguments) {
    if (argument == "-") {
      inputs.push_back({argument, Input::Kind::StandardInput, {}});
      continue;
    }
    struct stat info {};
    if (::stat(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      Walk(argument, inputs);
    } else {
      inputs.push_back(FileNamed(argument));
    }
  }
  return inputs;
}
