// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory image scheme on the headless host, as the web engine drives it: requests made
// through the platform's scheme content, served from the coordinator's real shared preview
// over photos made by ImageMagick, read out and checked with ImageMagick's identify; waiting
// requests served when the preview is made; the live list changed from inside a retry. The
// real engine shows such a picture in klu/tests' web page window program.
#include "klu/publish/memory_image_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/media_events.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/preview_image_cache.h"
#include "klu/viewer/shared_preview.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kp::ui::SchemeRequest;

constexpr HRESULT kObjectNotFound = static_cast<HRESULT>(0x800C0006);

// What the engine heard of one request, in order.
class RecordingSink final : public kp::ui::SchemeRequestSink {
 public:
  void ReportData(size_t length) override {
    heard.push_back("data " + std::to_string(length));
    if (onData) onData();
  }
  void ReportMimeType(const char* mime) override { heard.push_back(std::string("type ") + mime); }
  void ReportResult(HRESULT result) override {
    char text[32];
    std::snprintf(text, sizeof text, "result %08x", static_cast<unsigned>(result));
    heard.push_back(text);
  }
  std::vector<std::string> heard;
  std::function<void()> onData;
};

class MemoryImages : public StartedMedia {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("memory_images"));
    MakePhoto("wide.png", "800x400", "xc:#3060c0");
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  // A true-colour PNG of one colour.
  static void MakePhoto(const std::string& name, const std::string& size, const std::string& content) {
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/env", {"convert", "-size", size, content, "PNG24:" + (*dir_ / name).string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  void SetUp() override {
    StartedMedia::SetUp();
    RegisterSharedPreview();
    coordinator_.AttachMediaContext(context_);
    SetShellObjects(KluShellObjects{nullptr, &coordinator_, nullptr, nullptr});
    cache_ = coordinator_.GetPreviewImageCache();
    ASSERT_NE(cache_, nullptr);
    RegisterMemoryImageProtocol();
  }
  void TearDown() override {
    UnregisterMemoryImageProtocol();
    SetShellObjects(KluShellObjects{});
    coordinator_.DetachMediaContext();
    CKluCoordinator::SetSharedPreviewMaker(nullptr);
    StartedMedia::TearDown();
  }
  // Makes the photo current, its preview not yet made.
  void Show(const std::string& name) {
    cache_->RequestFile((*dir_ / name).wstring().c_str());
    ASSERT_NE(cache_->GetCurrent(), nullptr);
  }
  // Delivers the media layer's events until the current entry's preview is made.
  void Settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (cache_->GetCurrent() && cache_->GetCurrent()->pending && std::chrono::steady_clock::now() < give_up) {
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(!cache_->GetCurrent() || !cache_->GetCurrent()->pending) << "the media layer delivered nothing";
  }
  static std::unique_ptr<SchemeRequest> Request() { return kp::ui::CreateSchemeRequest(kp::ui::kMemoryImageScheme); }
  // Reads the request out in small parts, as the engine may.
  static std::string ReadAll(SchemeRequest& request) {
    std::string bytes;
    char part[1000];
    size_t count = 0;
    HRESULT result = S_OK;
    while (result == S_OK) {
      result = request.Read(part, sizeof part, &count);
      bytes.append(part, count);
    }
    EXPECT_EQ(result, S_FALSE);
    return bytes;
  }
  // ImageMagick's format and size of the bytes, then the colour of the pixel at (10, 10).
  static std::string Identify(const std::string& bytes) {
    const fs::path file = *dir_ / "served";
    std::ofstream(file, std::ios::binary) << bytes;
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/env", {"identify", "-format", "%m %w %h %[pixel:p{10,10}]", file.string()});
    return run.exit_code == 0 ? run.out : "unreadable: " + run.err;
  }
  // Serves the address with the preview made: what ImageMagick reads of the bytes.
  std::string Served(const std::wstring& url) {
    RecordingSink sink;
    const auto request = Request();
    EXPECT_EQ(request->Start(url, &sink), S_OK);
    const std::string bytes = ReadAll(*request);
    EXPECT_EQ(sink.heard, (std::vector<std::string>{"data " + std::to_string(bytes.size()), "type image/bmp",
                                                    "result 00000000"}));
    request->Terminate();
    return Identify(bytes);
  }

  static fs::path* dir_;
  CKluCoordinator coordinator_;
  CKluPreviewImageCache* cache_ = nullptr;
};
fs::path* MemoryImages::dir_ = nullptr;

TEST_F(MemoryImages, ThePreviewAndItsHistogramAreServedAsBitmapsOfTheAskedSize) {
  Show("wide.png");
  Settle();
  const struct {
    const wchar_t* url;
    const char* served;
  } cases[] = {
      {L"memimg://PreviewImage", "BMP3 128 64 srgb(48,96,192)"},
      {L"MEMIMG://previewimage(128)", "BMP3 128 64 srgb(48,96,192)"},
      {L"memimg://PreviewImage(5)", "BMP3 128 64 srgb(48,96,192)"},  // below 10: 128
      {L"memimg://PreviewImage(200)", "BMP3 200 100 srgb(48,96,192)"},
      {L"memimg://PreviewImage(300)/x.bmp", "BMP3 300 150 srgb(48,96,192)"},
      {L"memimg://PreviewImage(2000)", "BMP3 800 400 srgb(48,96,192)"},  // never enlarged
      {L"memimg://HistogramImage(200)", "BMP3 200 100 srgb(255,255,255)"},
      {L"memimg://HistogramImage(x)", "BMP3 128 64 srgb(255,255,255)"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(kp::WideToUtf8(one.url));
    EXPECT_EQ(Served(one.url), one.served);
  }
  // A page asks no larger picture than 4096 wide.
  BOOL missing = TRUE;
  const HIMAGE largest = FindMemoryImage(L"HistogramImage(99999999999)", &missing);
  EXPECT_EQ(KIMWidth(largest), 4096);
  EXPECT_EQ(KIMHeight(largest), 2048);
  EXPECT_FALSE(missing);
  KIMDeleteImage(largest);
}

TEST_F(MemoryImages, AddressesWithoutAPictureFailAndNothingIsReported) {
  const struct {
    const wchar_t* url;
    bool shown;  // a photo is current
    HRESULT result;
  } cases[] = {
      {L"memimg://PreviewImage", false, kObjectNotFound},
      {L"memimg://Other", true, kObjectNotFound},
      {L"memimg://", true, kObjectNotFound},
      {L"other://PreviewImage", true, E_UNEXPECTED},
      {L"", true, E_INVALIDARG},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(kp::WideToUtf8(one.url));
    if (one.shown) {
      Show("wide.png");
      Settle();
    } else {
      cache_->Deselect(FALSE, FALSE);
    }
    RecordingSink sink;
    const auto request = Request();
    EXPECT_EQ(request->Start(one.url, &sink), one.result);
    size_t count = 7;
    char byte = 0;
    EXPECT_EQ(request->Read(&byte, 1, &count), E_UNEXPECTED);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(sink.heard.empty());
  }
  EXPECT_EQ(Request()->Start(L"memimg://PreviewImage", nullptr), E_NOTIMPL);
}

TEST_F(MemoryImages, ARequestMadeWhileThePreviewLoadsIsServedWhenItIsMade) {
  MakePhoto("late.png", "600x900", "xc:#c03030");
  Show("late.png");
  ASSERT_NE(cache_->GetCurrent()->pending, nullptr);
  RecordingSink sink;
  const auto request = Request();
  EXPECT_EQ(request->Start(L"memimg://PreviewImage(90)", &sink), E_PENDING);
  EXPECT_TRUE(sink.heard.empty());
  Settle();
  ASSERT_EQ(sink.heard.size(), 1u);
  const std::string bytes = ReadAll(*request);
  EXPECT_EQ(Identify(bytes), "BMP3 60 90 srgb(192,48,48)");
  // Past the end: no bytes, and the result is not reported again.
  char byte = 0;
  size_t count = 7;
  EXPECT_EQ(request->Read(&byte, 1, &count), S_FALSE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(sink.heard, (std::vector<std::string>{"data " + std::to_string(bytes.size()), "type image/bmp",
                                                  "result 00000000"}));
}

TEST_F(MemoryImages, AWaitingRequestWhosePreviewCannotBeMadeFailsInsteadOfWaitingForever) {
  std::ofstream(*dir_ / "broken.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 not a photo";
  Show("broken.jpg");
  RecordingSink sink;
  const auto request = Request();
  ASSERT_EQ(request->Start(L"memimg://PreviewImage", &sink), E_PENDING);
  Settle();
  EXPECT_EQ(sink.heard, std::vector<std::string>{"result 800c0006"});
}

TEST_F(MemoryImages, ARetryOutlivesRequestsEndedOrMadeByTheEngineInsideIt) {
  MakePhoto("busy.png", "400x400", "xc:#30c030");
  Show("busy.png");
  RecordingSink first, second, third, made;
  auto one = Request(), two = Request(), three = Request();
  std::unique_ptr<SchemeRequest> during;
  ASSERT_EQ(one->Start(L"memimg://PreviewImage(50)", &first), E_PENDING);
  ASSERT_EQ(two->Start(L"memimg://PreviewImage(50)", &second), E_PENDING);
  ASSERT_EQ(three->Start(L"memimg://HistogramImage(50)", &third), E_PENDING);
  // Serving the first ends the second and starts another request before the walk reaches it.
  first.onData = [&] {
    two.reset();
    during = Request();
    EXPECT_EQ(during->Start(L"memimg://PreviewImage(40)", &made), S_OK);
  };
  three->Terminate();  // the engine let go of the third: the retry changes nothing for it
  Settle();
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_TRUE(second.heard.empty());
  EXPECT_TRUE(third.heard.empty());
  EXPECT_EQ(made.heard.size(), 1u);
  EXPECT_EQ(Identify(ReadAll(*one)), "BMP3 50 50 srgb(48,192,48)");
  EXPECT_EQ(Identify(ReadAll(*during)), "BMP3 40 40 srgb(48,192,48)");
}

TEST_F(MemoryImages, UnregisteringForgetsTheWaitingRequestsAndServesNoMore) {
  MakePhoto("gone.png", "300x300", "xc:#808080");
  Show("gone.png");
  RecordingSink sink;
  const auto request = Request();
  ASSERT_EQ(request->Start(L"memimg://PreviewImage", &sink), E_PENDING);
  UnregisterMemoryImageProtocol();
  EXPECT_EQ(Request(), nullptr);
  Settle();
  RetryMemoryImageRequests();
  EXPECT_TRUE(sink.heard.empty());
}

}  // namespace
