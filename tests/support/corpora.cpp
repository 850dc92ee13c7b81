// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/corpora.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace kelvo::test {
namespace {

// Every corpus the tests read; the folder counts as the corpora only when it holds them all.
constexpr std::string_view kCorpora[] = {"exiftool-images", "icc-compact", "icc-profiles-free", "pngsuite",
                                         "raw-samples"};

// A variable set to an empty string counts as unset and gives the build's default folder.
std::filesystem::path NamedFolder() {
  const char* value = getenv("KELVO_CORPORA_DIR");
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(KELVO_CORPORA_DIR_DEFAULT);
}

// The corpora the folder lacks, separated by spaces; empty when none.
std::string MissingCorpora(const std::filesystem::path& folder) {
  std::string missing;
  for (const std::string_view corpus : kCorpora) {
    std::error_code ec;
    // The error_code overload keeps an unreadable path from throwing; such a corpus simply counts
    // as missing.
    if (std::filesystem::is_directory(folder / corpus, ec)) continue;
    if (!missing.empty()) missing += ' ';
    missing += corpus;
  }
  return missing;
}

}  // namespace

std::filesystem::path CorporaDir() {
  const std::filesystem::path folder = NamedFolder();
  // All or nothing: a folder lacking one corpus is treated like no folder, so callers need not
  // check for single corpora.
  return MissingCorpora(folder).empty() ? folder : std::filesystem::path();
}

std::string CorporaAbsence() {
  const std::filesystem::path folder = NamedFolder();
  const std::string missing = MissingCorpora(folder);
  if (missing.empty()) return {};
  return "the test corpora are absent (KELVO_CORPORA_DIR \"" + folder.string() + "\" lacks " + missing +
         (CorporaRequired() ? "); KELVO_REQUIRE_CORPORA=1 makes that a failure"
                            : "); the tests that read them are skipped");
}

CorporaVerdict JudgeCorpora() {
  std::string absence = CorporaAbsence();
  // Worked out before the return statement moves the text away, since it depends on whether that
  // text is empty.
  const bool fail = !absence.empty() && CorporaRequired();
  return {std::move(absence), fail};
}

bool CorporaRequired() {
  const char* value = getenv("KELVO_REQUIRE_CORPORA");
  // Unset, empty and exactly "0" mean not required. Other text turns the requirement on, even
  // "false" or "00".
  return value && *value && std::string_view(value) != "0";
}

}  // namespace kelvo::test
