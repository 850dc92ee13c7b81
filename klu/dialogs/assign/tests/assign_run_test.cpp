// SPDX-License-Identifier: GPL-3.0-or-later
// The run of the batch assignment over real JPEG files, read back with exiftool: each photo
// written once, the answers to a photo that cannot be written (abort, retry, ignore) and the
// done flags that let a second run write only the rest, a cancel in the progress window, and a
// photo whose changes could not all be made never written in part.
#include "klu/dialogs/assign/assign_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "klu/dialogs/assign/assign_page.h"
#include "klu/dialogs/assign/tests/assign_photos.h"
#include "klu/publish/progress/publish_progress.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTitleItem = 4, kAuthorItem = 5;

class AssignRunTest : public AssignPhotos {
 protected:
  // Changes that set the title and count the photos they were made for.
  AssignItemChanges Title(const std::wstring& title) {
    return [this, title](IKdaItem* item) {
      ++made_;
      return CAssignTextPP::SetTextValue(item, kTitleItem, title);
    };
  }
  int made_ = 0;
};

TEST_F(AssignRunTest, AnswersToAFailedPhotoAndTheDoneFlagsOfTheNextRun) {
  struct Case {
    const char* name;
    std::vector<int> answers;     // to the failed photo, in turn
    bool restoreOnRetry;          // the photo's file comes back before the first answer
    BOOL reachedEnd;
    std::vector<int> done;
    std::vector<std::string> titles;  // of the three photos after the run ("" for none)
  };
  const Case cases[] = {
      {"ignore", {IDIGNORE}, false, TRUE, {1, 0, 1}, {"Quay", "", "Quay"}},
      {"abort", {IDABORT}, false, FALSE, {1, 0, 0}, {"Quay", "", ""}},
      {"retry", {IDRETRY}, true, TRUE, {1, 1, 1}, {"Quay", "Quay", "Quay"}},
      {"retry twice then ignore", {IDRETRY, IDRETRY, IDIGNORE}, false, TRUE, {1, 0, 1}, {"Quay", "", "Quay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path a = Photo(std::string(c.name) + "-a.jpg"), b = Photo(std::string(c.name) + "-b.jpg"),
                   c3 = Photo(std::string(c.name) + "-c.jpg");
    const std::vector<IKdaItem*> items = Items({a, b, c3});
    // The second photo's file is gone: its write fails until it is back.
    const fs::path kept = dir_ / "kept.jpg";
    fs::rename(b, kept);
    std::vector<std::wstring> asked;
    size_t answer = 0;
    AssignRun run;
    run.caption = L"Assign";
    run.askFailure = [&](const std::wstring& name) {
      asked.push_back(name);
      if (c.restoreOnRetry && fs::exists(kept)) fs::rename(kept, b);
      return c.answers[std::min(answer++, c.answers.size() - 1)];
    };
    std::vector<int> done;
    made_ = 0;
    EXPECT_EQ(run.Run(items.data(), 3, done, Title(L"Quay")), c.reachedEnd);
    EXPECT_EQ(done, c.done);
    if (fs::exists(kept)) fs::rename(kept, b);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ExifValue(std::vector<fs::path>{a, b, c3}[i], "XMP-dc:Title"), c.titles[i]) << i;
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), kp::Utf8ToWide(b.filename().string())) << "the question names the photo";

    // The next run writes only the photos not yet written, with the file back.
    const auto untouched = fs::last_write_time(a);
    made_ = 0;
    run.askFailure = [](const std::wstring&) {
      ADD_FAILURE() << "no photo fails now";
      return IDABORT;
    };
    EXPECT_TRUE(run.Run(items.data(), 3, done, Title(L"Pier")));
    EXPECT_EQ(done, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(made_, 3 - static_cast<int>(std::count(c.done.begin(), c.done.end(), 1)));
    EXPECT_EQ(fs::last_write_time(a), untouched) << "a photo written is not written again";
    EXPECT_EQ(ExifValue(b, "XMP-dc:Title"), c.done[1] ? "Quay" : "Pier");
  }
}

TEST_F(AssignRunTest, CancelInTheProgressWindowStopsAfterThePhotoAtHand) {
  std::vector<fs::path> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(Photo("p" + std::to_string(i) + ".jpg"));
  const std::vector<IKdaItem*> items = Items(paths);
  AssignRun run;
  run.caption = L"Assign";
  std::vector<int> done;
  std::vector<std::wstring> progressTexts;
  const AssignItemChanges title = Title(L"Dune");
  const AssignItemChanges cancelAfterThird = [&](IKdaItem* item) {
    // The progress window is the one top-level window of its class; its text line tells the
    // photo at hand.
    for (const HWND window : kp::ui::null_host::TopLevelWindows()) {
      wchar_t className[64] = {};
      ::GetClassNameW(window, className, 64);
      if (std::wstring(className) != L"WND_KDAPUBLISHPROGRESS") continue;
      wchar_t text[128] = {};
      ::GetDlgItemTextW(window, CPublishProgress::kTextId, text, 128);
      progressTexts.push_back(text);
      if (made_ == 2) ::PostMessageW(window, WM_COMMAND, CPublishProgress::kCancelId, 0);
    }
    return title(item);
  };
  EXPECT_FALSE(run.Run(items.data(), 10, done, cancelAfterThird));
  EXPECT_EQ(made_, 3);
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(progressTexts.size(), 3u) << "the progress window shows while photos are written";
  EXPECT_EQ(progressTexts[2], L"Writing photo 3 of 10");
  EXPECT_EQ(ExifValue(paths[3], "XMP-dc:Title"), "");

  made_ = 0;
  EXPECT_TRUE(run.Run(items.data(), 10, done, title));
  EXPECT_EQ(made_, 7) << "the next run starts at the fourth photo";
  for (const fs::path& path : paths) EXPECT_EQ(ExifValue(path, "XMP-dc:Title"), "Dune") << path;
}

TEST_F(AssignRunTest, APhotoWhoseChangesFailedKeepsNoneOfThem) {
  const fs::path path = Photo("half.jpg", {"-XMP-dc:Title=Old"});
  IKdaItem* item = Item(path);
  // The title is made pending, then the next change fails: nothing is written.
  EXPECT_FALSE(AssignToItem(item, [](IKdaItem* photo) {
    return CAssignTextPP::SetTextValue(photo, kTitleItem, L"Half") && FALSE;
  }));
  EXPECT_EQ(ExifValue(path, "XMP-dc:Title"), "Old");
  // A later write of the same item carries only its own change.
  EXPECT_TRUE(AssignToItem(item, [](IKdaItem* photo) {
    return CAssignTextPP::SetTextValue(photo, kAuthorItem, L"Ann");
  }));
  EXPECT_EQ(ExifValue(path, "XMP-dc:Title"), "Old") << "the failed change was discarded, not left pending";
  EXPECT_EQ(ExifValue(path, "XMP-dc:Creator"), "Ann");
}

}  // namespace
