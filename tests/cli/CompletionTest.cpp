// The bash completion script loads in a plain bash and offers the options,
// their values, and folders and picture files.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/RunHelpers.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

// The words bash offers for the command line `words` with the cursor in the
// last one, one per line, run in `folder`.
std::string Offered(const std::vector<std::string>& words, const std::filesystem::path& folder) {
  // Each word is put in single quotes, so an empty one still becomes an array element and the
  // cursor can stand on it. The words themselves must hold no single quote.
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  // Bash fills COMP_WORDS and COMP_CWORD only during a real completion, so the script sets them by
  // hand before calling the function. The index counts from zero: for rgbhist, --format, =, j it
  // is 3. Sorting frees the expected lists from the order in which the candidates were found.
  const std::string script = "cd '" + folder.string() +
                             "' && source '" RGBHIST_COMPLETION "' && complete -p rgbhist >/dev/null && COMP_WORDS=(" +
                             array + ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                             "; _rgbhist; for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done | sort";
  // The script lies in the folder being completed, so a case that accepts any file would list
  // complete.sh too if its prefix matched; the cases here use n.
  const std::string file = (folder / "complete.sh").string();
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return "cannot write the script";
  std::fputs(script.c_str(), out);
  std::fclose(out);
  // The user's startup files stay out, and bash's error messages join the output, where they make
  // the comparison fail visibly.
  const std::string command = "bash --norc --noprofile '" + file + "' 2>&1";
  // The deleter closes the pipe and waits for bash on every way out; it is not called for a null
  // pointer.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return "cannot run bash";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output;
}

struct CompletionCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> words;
  std::vector<std::string> offered;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class Completion : public testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, OffersWhatFits) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "shots");
  // Every file holds the same single byte, so only the names can tell pictures from notes.txt. The
  // capitals in a.PNG check that case is ignored.
  for (const char* file : {"a.PNG", "b.jpeg", "c.bmp", "notes.txt", "d.wmf"}) dir.Write(file, {1});
  EXPECT_EQ(Lines(Offered(GetParam().words, dir.Path())), GetParam().offered);
}

// Bash splits words at an equals sign, so --format=j arrives as three words, while a value after a
// blank follows the option directly. Options that take a value are offered with a trailing equals
// sign. In the last case the lone dash after -- is the start of a file name, and no file here
// begins with one, so nothing is offered.
INSTANTIATE_TEST_SUITE_P(
    Lines, Completion,
    testing::Values(CompletionCase{"Options",
                                   {"rgbhist", "--"},
                                   {"--", "--each", "--files-from=", "--files0-from=", "--format=", "--help",
                                    "--jobs=", "--no-progress", "--output=", "--progress", "--quiet", "--stats",
                                    "--total", "--version"}},
                    CompletionCase{"OptionsByPrefix", {"rgbhist", "--s"}, {"--stats"}},
                    CompletionCase{"FormatAfterEquals", {"rgbhist", "--format", "=", "j"}, {"json", "jsonl"}},
                    CompletionCase{"FormatAsNextWord", {"rgbhist", "--format", ""}, {"csv", "json", "jsonl"}},
                    // A list or the output may be any file.
                    CompletionCase{"ListIsAnyFile", {"rgbhist", "--files0-from", "=", "n"}, {"notes.txt"}},
                    CompletionCase{"OutputIsAnyFile", {"rgbhist", "-o", "n"}, {"notes.txt"}},
                    CompletionCase{"Jobs", {"rgbhist", "-j", "1"}, {"1"}},
                    CompletionCase{
                        "PicturesAndFolders", {"rgbhist", ""}, {"a.PNG", "b.jpeg", "c.bmp", "d.wmf", "shots"}},
                    CompletionCase{"FilesAfterEndOfOptions", {"rgbhist", "--", "-"}, {}}),
    [](const testing::TestParamInfo<CompletionCase>& test) { return std::string(test.param.name); });

}  // namespace

}  // namespace rgbhist::cli
