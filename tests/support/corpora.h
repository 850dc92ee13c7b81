// SPDX-License-Identifier: GPL-3.0-or-later
// Where the independent test corpora lie and whether a run may do without them. Kept free of
// the test framework: tests include test_support.h and ask through KELVO_NEED_CORPORA(); only
// programs outside the framework (the fuzz replays, the window programs) include this header.
#pragma once

#include <filesystem>
#include <string>

namespace kelvo::test {

// The folder KELVO_CORPORA_DIR names (the build's default when unset) when it holds every
// corpus of the set; empty otherwise (the caller skips, saying so, or fails when required).
std::filesystem::path CorporaDir();

// Why tests that read the corpora cannot run (the folder and the corpora it lacks); empty when
// the corpora are there.
std::string CorporaAbsence();

// Whether absent corpora fail the tests that read them instead of skipping them: continuous
// integration sets KELVO_REQUIRE_CORPORA=1 so that they never pass without running.
bool CorporaRequired();

// What a test that reads the corpora does: goes on when `reason` is empty, else skips saying
// why, or fails when `fail` is set (the corpora are absent and required).
struct CorporaVerdict {
  std::string reason;
  bool fail = false;
};
CorporaVerdict JudgeCorpora();

}  // namespace kelvo::test
