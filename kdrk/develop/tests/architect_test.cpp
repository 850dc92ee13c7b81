// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/architect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "kba/registry.h"
#include "platform/ui/message_log.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Runs CArchitect with real messages, files and a converter script. The fixture starts the
// library, makes an owner window and creates the orchestrator on it; a test then asks for work and
// checks what comes back: messages, storage places, queue numbers or files. Owner messages and
// marker files are awaited for up to 60 seconds, so a lost one fails the test instead of hanging
// it. Two tests end the orchestrator themselves to see what its destruction deletes or reports.
std::wstring Chart() {
  return kp::Utf8ToWide((kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng").string());
}

// Setup and teardown run in opposite order: the orchestrator is created after its owner window and
// ends before it. It sits in an optional so that a test can end it early; the reset in TearDown
// then does nothing.
class Architect : public StartedCameraRawLibrary {
 protected:
  void SetUp() override {
    StartedCameraRawLibrary::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    architect_.emplace();
    ASSERT_TRUE(architect_->Create(owner_));
  }
  void TearDown() override {
    architect_.reset();
    DestroyWindow(owner_);
    StartedCameraRawLibrary::TearDown();
  }
  // Dispatches this thread's messages until the owner has received `message`.
  bool WaitForOwnerMessage(UINT message, MSG* received) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      MSG msg;
      // Takes the messages of all this thread's windows. The awaited one is handed back without
      // being dispatched; the others go on to their window procedures.
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == owner_ && msg.message == message) {
          *received = msg;
          return true;
        }
        DispatchMessageW(&msg);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  kp::ui::null_host::MessageLog log_{L"KdrkDialog"};
  HWND owner_ = nullptr;
  std::optional<CArchitect> architect_;
};

TEST_F(Architect, APreviewTravelsThroughTheStorageToTheOwner) {
  KELVO_NEED_CORPORA();
  const int slot = architect_->OpenEngine(Chart().c_str(), nullptr, 0, THREAD_PRIORITY_BELOW_NORMAL);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(architect_->OpenEngine(Chart().c_str(), nullptr, 0, THREAD_PRIORITY_BELOW_NORMAL), 1);
  EXPECT_EQ(architect_->OpenEngine(Chart().c_str(), nullptr, 0, THREAD_PRIORITY_BELOW_NORMAL), -1)
      << "both slots are taken";
  EXPECT_EQ(architect_->GetSourcePath(1), Chart());
  EXPECT_TRUE(architect_->CloseEngine(1));
  // Slot 1 is closed and slot 0 open here, yet asking with 0 gives true: the slot passed in is
  // left out of the check.
  EXPECT_FALSE(architect_->IsIdle(1)) << "slot 0 is open";
  EXPECT_TRUE(architect_->IsIdle(0));

  CParamLib params;
  architect_->UpdateParamAvailability(params, slot);
  EXPECT_TRUE(params.IsParamEnabled(14)) << "the chart is a mosaic";
  EXPECT_FALSE(params.IsParamEnabled(13));
  EXPECT_GT(params.StoredValue(kParamCamTemperature), 2000);
  architect_->ApplyParams(params, slot);

  // The 4 comes back as the message's wParam, and lParam carries the storage place that
  // TakePreview needs. A taken image belongs to the test, which must delete it.
  ASSERT_TRUE(architect_->RequestPreview(slot, nullptr, nullptr, 4, nullptr));
  MSG ready{};
  ASSERT_TRUE(WaitForOwnerMessage(WM_DEVELOP_PREVIEW_READY, &ready));
  EXPECT_EQ(ready.wParam, 4u);
  HIMAGE image = architect_->TakePreview(static_cast<int>(ready.lParam));
  ASSERT_NE(image, HIMAGE{0});
  EXPECT_GT(KIMWidth(image), 1000) << "previews have the photo's size";
  EXPECT_EQ(architect_->TakePreview(static_cast<int>(ready.lParam)), HIMAGE{0}) << "taken once";
  DeletePreviewImage(image);
  EXPECT_EQ(architect_->TakePreview(-1), HIMAGE{0});
  // Closed first so that a slot is free, and the -1 below comes from the engine kind and not from
  // full slots.
  architect_->CloseEngine(slot);
  EXPECT_EQ(architect_->OpenEngine(Chart().c_str(), nullptr, kEngineKindSystemCodec, 0), -1);
}

TEST_F(Architect, AFullStorageDeletesTheNextPreview) {
  // Places count from 1, and the 32nd preview finds none free. Taking place 5 makes it the next
  // one given out, so 31 are left again when the orchestrator ends.
  for (int place = 1; place <= 31; ++place) {
    ASSERT_EQ(architect_->StorePreview(KimCreateImageEx(2, 2, 24, 1, 1)), place);
  }
  EXPECT_EQ(architect_->StorePreview(KimCreateImageEx(2, 2, 24, 1, 1)), -1);
  HIMAGE taken = architect_->TakePreview(5);
  ASSERT_NE(taken, HIMAGE{0});
  DeletePreviewImage(taken);
  EXPECT_EQ(architect_->StorePreview(KimCreateImageEx(2, 2, 24, 1, 1)), 5);
  // The rest is deleted with the orchestrator, which reports how many were left.
  testing::internal::CaptureStderr();
  architect_.reset();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("RAW previews not picked up: 31"), std::string::npos);
}

TEST_F(Architect, TheQueueKeepsOnePhotoOnceAndItsSettingsFile) {
  // The file holds just three bytes, yet queuing it is expected to succeed: the photo has to
  // exist, not to decode.
  const fs::path photo = kelvo::test::MakeTempDir("queue") / "IMG_0001.CR2";
  kelvo::test::WriteFileBytes(photo, "raw");
  const std::wstring source = kp::Utf8ToWide(photo.string());
  CParamLib params;
  params.SetInt(8, 140, 0);
  EXPECT_EQ(architect_->QueueDevelop(L"/nonexistent/x.dng", nullptr, &params, 0), -1);
  const int first = architect_->QueueDevelop(source.c_str(), nullptr, &params, 0);
  ASSERT_GE(first, 1);
  const fs::path settings = kp::WideToUtf8(architect_->QueuedSettingsFile(first));
  EXPECT_EQ(settings, fs::path(kp::WideToUtf8(GetSettingsFolder())) / "IMG_0001.CR2.kdv");
  CParamLib stored;
  ASSERT_TRUE(stored.LoadFromFile(settings.wstring().c_str(), kAllGroups, 0));
  EXPECT_EQ(stored.GetValue(8), 140);

  // The same photo again gets a new number but no second place, so `second` is the number to
  // remove.
  const int second = architect_->QueueDevelop(source.c_str(), nullptr, &params, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(architect_->GetQueueLength(), 1) << "the newer request replaces the older";
  EXPECT_TRUE(architect_->IsQueuePaused());
  EXPECT_FALSE(architect_->IsIdle(-1));
  architect_->RemoveQueued(second);
  EXPECT_EQ(architect_->GetQueueLength(), 0);
  EXPECT_FALSE(fs::exists(settings)) << "removing an item deletes its settings file";
}

TEST_F(Architect, QueuingADevelopStoresTheSettingsInThePhoto) {
  KELVO_NEED_CORPORA();
  const fs::path photo = kelvo::test::MakeTempDir("queue") / "photo.dng";
  // Works on a copy because queuing writes the settings into the photo itself, which would change
  // the shared sample.
  fs::copy_file(kp::WideToUtf8(Chart()), photo);
  CParamLib params;
  params.SetInt(8, 140, 0);
  ASSERT_GE(architect_->QueueDevelop(photo.wstring().c_str(), nullptr, &params, 0), 1);
  CParamLib stored;
  ASSERT_TRUE(stored.LoadFromPhoto(photo.wstring().c_str()));
  EXPECT_EQ(stored.GetValue(8), 140);
}

// An outside converter that notes each photo it is given and holds back until the gate file
// beside it appears, so that later prefetches queue up behind it.
fs::path WriteGatedConverter(const fs::path& folder) {
  const fs::path script = folder / "gated.sh";
  // The loop over the arguments leaves the last one, the photo, in `last`. The script logs it,
  // waits for the gate at most 1200 * 0.05 = 60 seconds, then copies the photo to folder $5 under
  // the name $7, so the result is a DNG only if the photo's content is one.
  kelvo::test::WriteFileBytes(script,
                              "#!/bin/sh\nfor last; do :; done\necho \"$last\" >> \"$0.log\"\ni=0\n"
                              "while [ ! -e \"$0.gate\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                              "cp \"$last\" \"$5/$7\"\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

bool WaitForFile(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Prefetches convert in the background, the newest only when several wait; asking with wait
// for the photo under way returns its DNG once that conversion, not an older one, ended; the
// orchestrator deletes the DNGs it was given when it ends.
TEST_F(Architect, PrefetchesConvertTheNewestPhotoAndWaitForIt) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("prefetch");
  const fs::path converter = WriteGatedConverter(folder);
  KbaSetRegRoot("Software\\KdrkPrefetchTest");
  // Set after the registry root has moved, so the converter lands under the test's own key; the
  // end of the test clears it before the root goes back.
  KbaSaveRegStringW(L"Preferences\\RAW", L"DNGConverter", converter.wstring().c_str(), 0);
  std::wstring photos[3];
  for (int i = 0; i < 3; ++i) {
    const fs::path photo = folder / ("photo" + std::to_string(i) + ".nef");
    // DNG content under a .nef name: the name makes the orchestrator convert it, and the copying
    // script still yields a valid DNG.
    fs::copy_file(kp::WideToUtf8(Chart()), photo);
    photos[i] = photo.wstring();
  }
  architect_->PrefetchConversion(Chart().c_str());
  EXPECT_EQ(architect_->CurrentConversion(), L"") << "a DNG needs no conversion";

  architect_->PrefetchConversion(photos[0].c_str());
  // The log line proves that photo 0 is under way. Without this wait a later prefetch could
  // replace it before it started, and the log would lack it.
  ASSERT_TRUE(WaitForFile(converter.string() + ".log"));
  architect_->PrefetchConversion(photos[1].c_str());
  architect_->PrefetchConversion(photos[2].c_str());
  EXPECT_EQ(architect_->CurrentConversion(), photos[2]);
  EXPECT_EQ(architect_->GetConvertedFile(photos[2].c_str(), FALSE), L"");
  kelvo::test::WriteFileBytes(converter.string() + ".gate", "");
  const std::wstring newest = architect_->GetConvertedFile(photos[2].c_str(), TRUE);
  ASSERT_FALSE(newest.empty());
  // Needs no wait: the conversion of photo 0 ended before that of the newest began.
  const std::wstring first = architect_->GetConvertedFile(photos[0].c_str(), FALSE);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(architect_->GetConvertedFile(photos[1].c_str(), TRUE), L"") << "the middle prefetch was dropped";
  EXPECT_EQ(kelvo::test::ReadFileBytes(converter.string() + ".log"),
            kp::WideToUtf8(photos[0]) + "\n" + kp::WideToUtf8(photos[2]) + "\n");
  const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-FileType", kp::WideToUtf8(newest)});
  EXPECT_EQ(run.out, "DNG\n");

  architect_->PrefetchConversion(photos[2].c_str());
  EXPECT_EQ(architect_->CurrentConversion(), L"") << "a converted photo is not converted again";
  const fs::path own = folder / "own.dng";
  fs::copy_file(kp::WideToUtf8(Chart()), own);
  // Hands own.dng over as well, so the orchestrator deletes it at its end along with the two
  // converted files.
  architect_->RememberConvertedFile(photos[1].c_str(), own.wstring().c_str());
  EXPECT_EQ(architect_->GetConvertedFile(photos[1].c_str(), FALSE), own.wstring());

  architect_.reset();
  KbaSaveRegStringW(L"Preferences\\RAW", L"DNGConverter", L"", 0);
  KbaSetRegRoot(nullptr);
  for (const std::wstring& dng : {newest, first, own.wstring()}) EXPECT_FALSE(fs::exists(dng));
}

}  // namespace
}  // namespace kdrk
