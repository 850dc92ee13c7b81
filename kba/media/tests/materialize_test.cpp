// SPDX-License-Identifier: GPL-3.0-or-later
// Materializing a real folder object: the files collected (all, or the selection with the
// subfolders reached from it), the target folders made, the files copied in order, the
// progress callback and its stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/materialize.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media_context.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Progress {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  uint32_t stopAt = 0;  // answer non-zero at this count of done files (0: never)
  static int Callback(uint32_t done, uint32_t total, void* user) {
    auto* self = static_cast<Progress*>(user);
    self->calls.emplace_back(done, total);
    return self->stopAt != 0 && done == self->stopAt ? 1 : 0;
  }
};

class Materialize : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    for (const char* name : {"a.jpg", "b.jpg", "trip/c.jpg", "trip/d.jpg", "trip/deep/e.jpg"}) {
      fs::create_directories((source_ / name).parent_path());
      kelvo::test::WriteFileBytes(source_ / name, name);
    }
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(source_.string()).c_str(), path.Put()), S_OK);
    ASSERT_EQ(path->BindToObject(context_, IID_IKdaFolder, folder_.PutVoid()), S_OK);
    // Change scanning on, as the browser keeps it: the subfolders bound with this folder's
    // state list themselves at their first event check.
    folder_->SetChangeScanning(1);
    folder_->CheckForEvents();
    materialize_.Attach(KdaCreateMaterialize());
    ASSERT_TRUE(materialize_);
  }
  void TearDown() override {
    materialize_.Reset();
    folder_.Reset();
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  KDAITEM Find(const char* name) {
    kp::ComPtr<IKluPath> path;
    KluCreateShellPathFromPath(kp::Utf8ToWide((source_ / name).string()).c_str(), path.Put());
    KDAITEM item = nullptr;
    EXPECT_EQ(folder_->FindItem(path.Get(), &item), S_OK) << name;
    return item;
  }
  HRESULT Run(BOOL selectedOnly, BOOL intoSubfolders, const fs::path& target, Progress& progress) {
    return materialize_->Materialize(context_, 1, folder_.Get(), selectedOnly, intoSubfolders,
                                     kp::Utf8ToWide(target.string()).c_str(), &Progress::Callback, &progress);
  }

  const fs::path source_ = kelvo::test::MakeTempDir("source");
  const fs::path target_ = kelvo::test::MakeTempDir("target") / "restored";
  kp::ComPtr<IKdaFolder> folder_;
  kp::ComPtr<IKdaMaterialize> materialize_;
};

TEST_F(Materialize, CollectsEverySubfolderIntoTargetFoldersAndStopsWhenAsked) {
  Progress progress;
  progress.stopAt = 1;
  EXPECT_EQ(Run(FALSE, TRUE, target_, progress), KDA_S_MATERIALIZE_STOPPED);
  // Five files were collected; the first answer of the callback is not used, the second
  // stopped the run after one copy.
  EXPECT_EQ(progress.calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}, {1, 5}}));
  EXPECT_TRUE(fs::is_directory(target_ / "trip" / "deep"));

  Progress flat;
  flat.stopAt = 1;
  EXPECT_EQ(Run(FALSE, FALSE, target_, flat), KDA_S_MATERIALIZE_STOPPED);
  // Without subfolders the folder item is one more record of the top folder.
  EXPECT_EQ(flat.calls.front(), (std::pair<uint32_t, uint32_t>{0, 3}));
}

TEST_F(Materialize, CopiesEveryFileInListOrderAndNeverOverwrites) {
  kelvo::test::Listener listener;
  Progress progress;
  ASSERT_EQ(Run(FALSE, TRUE, target_, progress), S_OK);
  EXPECT_EQ(progress.calls.back(), (std::pair<uint32_t, uint32_t>{5, 5}));
  const std::vector<std::string> names = {"a.jpg", "b.jpg", "trip/c.jpg", "trip/d.jpg", "trip/deep/e.jpg"};
  for (const std::string& name : names) EXPECT_EQ(kelvo::test::ReadFileBytes(target_ / name), name);
  // The copies were made in the folder's order, each reported to the journal.
  std::vector<std::string> copied;
  for (const kelvo::test::Record& record : kelvo::test::ReadJournal()) {
    const std::string subject = kp::WideToUtf8(record.subject);
    const std::string base = target_.string() + "/";
    if (subject.rfind(base, 0) == 0 && subject.size() > base.size() + 4 && subject.ends_with(".jpg")) {
      copied.push_back(subject.substr(base.size()));
    }
  }
  EXPECT_EQ(copied, names);
  // A second run keeps the first copies and takes free names.
  kelvo::test::WriteFileBytes(target_ / "a.jpg", "changed since");
  Progress again;
  ASSERT_EQ(Run(FALSE, TRUE, target_, again), S_OK);
  EXPECT_EQ(kelvo::test::ReadFileBytes(target_ / "a.jpg"), "changed since");
  EXPECT_EQ(kelvo::test::ReadFileBytes(target_ / "a (1).jpg"), "a.jpg");
  EXPECT_EQ(kelvo::test::ReadFileBytes(target_ / "trip" / "deep" / "e (1).jpg"), "trip/deep/e.jpg");
}

TEST_F(Materialize, SelectedOnlyTakesTheSelectionAndWholeSubfoldersReachedFromIt) {
  folder_->SelectItem(Find("trip"));
  folder_->SelectItem(Find("b.jpg"));
  Progress progress;
  progress.stopAt = 1;
  EXPECT_EQ(Run(TRUE, TRUE, target_, progress), KDA_S_MATERIALIZE_STOPPED);
  EXPECT_EQ(progress.calls.front(), (std::pair<uint32_t, uint32_t>{0, 4}));  // b.jpg and all of trip
}

TEST_F(Materialize, RefusesMissingArgumentsAndTargetsThatCannotBeMade) {
  Progress progress;
  EXPECT_EQ(materialize_->Materialize(context_, 1, nullptr, FALSE, FALSE, L"/tmp", nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(materialize_->Materialize(context_, 1, folder_.Get(), FALSE, FALSE, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  kelvo::test::WriteFileBytes(target_.parent_path() / "file", "x");
  EXPECT_EQ(Run(FALSE, TRUE, target_.parent_path() / "file" / "below", progress), E_FAIL);
  EXPECT_TRUE(progress.calls.empty());
  const fs::path longTarget = target_ / std::string(300, 'n');
  EXPECT_EQ(Run(FALSE, TRUE, longTarget, progress), HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_FALSE(fs::exists(longTarget));
}

}  // namespace
