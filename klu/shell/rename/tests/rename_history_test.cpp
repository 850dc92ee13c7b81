// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/rename/rename_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "tests/support/started_library.h"

namespace {

using rename_history::Complete;
using rename_history::MakePattern;

// Checks the pattern logic on plain strings, then the stored list against the registry. The first
// two tests need no running library and pass names and history in directly; the store test uses a
// fixture that starts the library and sets a registry root of its own. In the case tables an empty
// expected text means that no result may come back at all.
TEST(RenameHistory, PatternsPutAStarWhereTheOldBaseStood) {
  const struct {
    std::wstring text, old;
    bool file;
    std::wstring pattern, extension;  // pattern empty: none
  } cases[] = {
      {L"Holiday IMG_1.jpg", L"IMG_1.jpg", true, L"Holiday *", L"jpg"},
      {L"img_1 beach.JPG", L"IMG_1.jpg", true, L"* beach", L"JPG"},
      {L"Beach.jpg", L"IMG_1.jpg", true, L"Beach", L"jpg"},
      {L"IMG_1.png", L"IMG_1.jpg", true, L"", L""},      // only the extension changed
      {L"img_1.JPG", L"IMG_1.jpg", true, L"", L""},      // the old name, case ignored
      {L".jpg", L"IMG_1.jpg", true, L"", L""},           // no base
      {L"", L"IMG_1.jpg", true, L"", L""},
      {L"Trip photo.jpg.lnk", L"photo.jpg.lnk", true, L"Trip *", L"jpg.lnk"},
      {L"Summer 2024.01", L"2024.01", false, L"Summer *", L""},  // folders keep their dots
  };
  for (const auto& c : cases) {
    const auto pattern = MakePattern(c.text, c.old, c.file);
    ASSERT_EQ(pattern.has_value(), !c.pattern.empty()) << std::string(c.text.begin(), c.text.end());
    if (!pattern) continue;
    EXPECT_EQ(pattern->pattern, c.pattern);
    EXPECT_EQ(pattern->extension, c.extension);
  }
}

TEST(RenameHistory, CompletesFromTheBestFittingEntry) {
  // The order is that of a real list, most recent first. "Hollow * trip" stands in front and fits
  // a typed "H" more closely, 1/7 against 1/8, yet must lose because its suffix was not typed.
  const std::vector<std::wstring> history{L"Hollow * trip", L"Holiday *", L"* at the beach", L"Harbour"};
  const struct {
    std::wstring text;
    std::wstring completed;  // empty: none
    size_t start, end;
  } cases[] = {
      {L"HIMG_2.jpg", L"Holiday IMG_2.jpg", 1, 8},
      {L"HoIMG_2.jpg", L"Holiday IMG_2.jpg", 2, 8},
      {L"IMG_2 at.jpg", L"IMG_2 at the beach.jpg", 8, 18},
      {L"Ha.jpg", L"Harbour.jpg", 2, 7},
      {L"XIMG_2.jpg", L"", 0, 0},  // no entry starts so
      {L"IMG_2.jpg", L"", 0, 0},   // unchanged: no pattern
  };
  // "IMG_2 at" becomes the pattern "* at", whose suffix of 3 characters fits 3/13 of " at the
  // beach"; the added part runs from 8 to 18.
  for (const auto& c : cases) {
    const auto completion = Complete(c.text, L"IMG_2.jpg", true, history);
    ASSERT_EQ(completion.has_value(), !c.completed.empty()) << std::string(c.text.begin(), c.text.end());
    if (!completion) continue;
    EXPECT_EQ(completion->text, c.completed);
    EXPECT_EQ(completion->selectionStart, c.start);
    EXPECT_EQ(completion->selectionEnd, c.end);
  }
  EXPECT_FALSE(Complete(L"HIMG_2.jpg", L"IMG_2.jpg", true, {}));
}

class RenameHistoryStore : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KbaSetRegRoot("Software\\KelvoRenameHistoryTest");
  }
};

// The most recent entry first; an equal one moves to the front; the 33rd pushes the oldest
// out, also from the settings.
TEST_F(RenameHistoryStore, KeepsThirtyTwoEntriesMostRecentFirst) {
  std::vector<std::wstring> history;
  // The entries 0 to 32 are one too many, so "Trip 0 *" drops out and "Trip 1 *" becomes the last.
  for (int i = 0; i < 33; ++i) rename_history::Add(history, L"Trip " + std::to_wstring(i) + L" *");
  rename_history::Add(history, L"trip 5 *");
  ASSERT_EQ(history.size(), 32u);
  // The newer spelling replaces "Trip 5 *", so the count stays at 32.
  EXPECT_EQ(history.front(), L"trip 5 *");
  EXPECT_EQ(history.back(), L"Trip 1 *");
  rename_history::Save(1, history);
  EXPECT_EQ(rename_history::Load(1), history);
  EXPECT_TRUE(rename_history::Load(2).empty()) << "folders keep a list of their own";
  // Saving one entry over 32 shows that the old values "1" to "31" are removed, as Load would
  // otherwise go on reading them.
  rename_history::Save(1, {L"Beach"});
  EXPECT_EQ(rename_history::Load(1), std::vector<std::wstring>{L"Beach"});
}

}  // namespace
