// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's media services on a real media context: the disk cache opened at its
// store path while loading, reset and closed; option changes carried into the cache, the
// catalogue (read back with the sqlite3 program) and the folder previews; the shared OpenGL
// context following the two OpenGL options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "kba/folder_previews.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "kba/opengl_support.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "platform/com/unknown.h"
#include "platform/ui/opengl.h"
#include "platform/win/text.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/image_hash.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

constexpr HRESULT kCacheNotReset = static_cast<HRESULT>(0xE0000483);
const FILETIME kWritten{0x12345678, 0x01D00000};

// A window layer with OpenGL: one pixel format, and contexts that draw nowhere. Enough for the
// coordinator to hold the shared context, as on a display with OpenGL.
class OneFormatGlHost final : public kp::ui::GlSurfaceHost {
 public:
  OneFormatGlHost() { kp::ui::SetGlSurfaceHost(this); }
  ~OneFormatGlHost() override { kp::ui::SetGlSurfaceHost(nullptr); }
  std::vector<kp::ui::GlFormat> Formats() override { return {kp::ui::GlFormat{}}; }
  void* CreateContext(HWND, const kp::ui::GlFormat&) override { return this; }
  void DeleteContext(void*) override {}
  bool MakeCurrent(void*) override { return true; }
  bool SwapBuffers(void*) override { return true; }
  FARPROC ProcAddress(void*, const char*) override { return nullptr; }
};

class MediaServices : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoMediaServicesTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    WriteRegPath(L"Preferences\\Cache", L"CachePathEx", folder_.wstring().c_str());
    options_ = std::make_unique<CKluCoordinator>();
    options_->AttachMediaContext(context_);
    options_->Load();
    ASSERT_EQ(KdaContextGetCacheManager(context_, cache_.Put()), S_OK);
  }
  void TearDown() override {
    cache_ = nullptr;
    options_.reset();
    StartedMedia::TearDown();
  }

  // Stores a thumbnail and information (a title) for a photo that need not exist.
  void PutEntry(const wchar_t* path) {
    const HIMAGE thumbnail = KIMCreateImage(16, 12, 24), information = KIMCreateEmptyImage();
    const std::wstring title = L"Harbour";
    InfoItemDetails details = {};
    details.id = 4;  // the title
    details.type = kInfoTypeText;
    details.size = static_cast<uint32_t>((title.size() + 1) * sizeof(wchar_t));
    KimInfoSetDataValue(information, title.c_str(), &details);
    EXPECT_EQ(cache_->Put(path, &kWritten, 1000, 0, thumbnail, information), S_OK);
    KIMDeleteImage(thumbnail);
    KIMDeleteImage(information);
  }
  // 0 when the cache holds the asked kinds of the photo.
  HRESULT Has(const wchar_t* path, bool thumbnail, bool information) {
    HIMAGE got_thumbnail = 0, got_information = 0;
    const HRESULT result = cache_->Get(path, &kWritten, 1000, 0, thumbnail ? &got_thumbnail : nullptr,
                                       information ? &got_information : nullptr);
    if (got_thumbnail) KIMDeleteImage(got_thumbnail);
    if (got_information) KIMDeleteImage(got_information);
    return result;
  }

  std::filesystem::path folder_ = kelvo::test::MakeTempDir("cache");
  std::filesystem::path store_ = folder_ / "KLUCache.dat";
  std::unique_ptr<CKluCoordinator> options_;
  kp::ComPtr<IKluCacheManager> cache_;
};

TEST_F(MediaServices, LoadingOpensTheCacheAtItsStorePathAndAResetEmptiesIt) {
  EXPECT_TRUE(options_->IsCacheOpen());
  EXPECT_FALSE(options_->IsCacheUnusable());
  EXPECT_EQ(std::wstring(options_->GetOpenCacheStorePath()), store_.wstring());
  EXPECT_TRUE(std::filesystem::is_regular_file(store_ / "data.kelvo-rawdata-cache"));
  // Every format of the media layer is listed and enabled.
  EXPECT_EQ(options_->GetFormatCount(), KdaFormatGetCount());
  EXPECT_EQ(options_->GetFormatEnabled(L"JPG"), 1);

  PutEntry(L"/photos/a.jpg");
  ASSERT_EQ(Has(L"/photos/a.jpg", false, false), S_OK);
  EXPECT_EQ(options_->ResetCache(), S_OK);
  EXPECT_TRUE(options_->IsCacheOpen());
  EXPECT_NE(Has(L"/photos/a.jpg", false, false), S_OK);

  // A closed cache is not reset; an open one switched off stays closed.
  options_->CloseCache();
  EXPECT_EQ(options_->GetOpenCacheStorePath()[0], L'\0');
  EXPECT_TRUE(options_->IsCacheUnusable());
  EXPECT_EQ(options_->ResetCache(), kCacheNotReset);
  options_->SetCacheEnabled(FALSE);
  EXPECT_EQ(options_->OpenCache(), S_FALSE);
  EXPECT_FALSE(options_->IsCacheOpen());

  options_->DetachMediaContext();
  EXPECT_EQ(options_->GetFormatEnabled(L"JPG"), -1);
  EXPECT_EQ(options_->ResetCache(), E_UNEXPECTED);
}

TEST_F(MediaServices, AppliedChangesReachTheCacheTheCatalogueAndTheFolderPreviews) {
  PutEntry(L"/photos/a.jpg");
  const std::wstring skipped = folder_.wstring() + L"/skip/";
  options_->SetCacheSize(2000);
  options_->SetCacheFormat(90, 80);
  options_->SetThumbSize(200, 150);
  options_->SetIndexExclusionList({skipped});
  options_->ApplyChanges(true);

  int capacity = 0, used = 0;
  ASSERT_EQ(cache_->GetCounts(&capacity, &used), S_OK);
  EXPECT_EQ(capacity, 2000);
  int format = 0, quality = 0;
  cache_->GetThumbnailFormat(&format, &quality);
  EXPECT_EQ(format, 90);
  EXPECT_EQ(quality, 80);
  // A new thumbnail size drops the thumbnails and keeps the information.
  EXPECT_NE(Has(L"/photos/a.jpg", true, false), S_OK);
  EXPECT_EQ(Has(L"/photos/a.jpg", false, true), S_OK);
  ASSERT_NE(options_->GetFolderPreviewFrame(), 0);
  EXPECT_EQ(KIMWidth(options_->GetFolderPreviewFrame()), 200);
  EXPECT_EQ(KIMHeight(options_->GetFolderPreviewFrame()), 150);
  // The catalogue keeps an excluded folder with behaviour 0.
  EXPECT_EQ(kelvo::test::SqliteCli(store_ / "data.kelvo-index-cache",
                   "SELECT CCF_PathWithBackslash, CCF_BehaviorMode FROM CatConfigFolders;"),
            kp::WideToUtf8(skipped) + "|0");

  // Another source of information drops the information pictures.
  options_->SetReadFrom(options_->GetReadFrom() == 1 ? 2 : 1);
  options_->ApplyChanges(true);
  EXPECT_NE(Has(L"/photos/a.jpg", false, true), S_OK);

  // Saving takes the catalogue's own list over the record's.
  options_->indexExclusionList = {L"/elsewhere/"};
  options_->Save();
  const std::string hex = kelvo::test::SqliteCli(std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvo/registry.db",
                                 "SELECT hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id JOIN keys p ON "
                                 "k.parent = p.id WHERE p.name = 'Preferences' AND k.name = 'Cache' AND "
                                 "v.name = 'IndexExclusionList';");
  std::wstring stored;
  for (size_t i = 0; i + 3 < hex.size(); i += 4) {
    stored += static_cast<wchar_t>(std::stoi(hex.substr(i + 2, 2), nullptr, 16) << 8 |
                                   std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  EXPECT_EQ(SplitPathList(stored.c_str()), std::vector<std::wstring>{skipped});
}

// The media context composes folder previews on the folder pictures the coordinator gave it:
// a folder without pictures gets the picture alone, a folder with one gets it placed on the
// picture; each at the thumbnail size and twice that size, with the digests of their pixels and
// masks as they were first drawn.
TEST_F(MediaServices, FolderPreviewsAreComposedOnTheCoordinatorsFolderPictures) {
  const std::filesystem::path empty = kelvo::test::MakeTempDir("empty"), photos = kelvo::test::MakeTempDir("photos");
  const auto made = kelvo::test::RunProgram("/bin/sh", {"-c", "convert -size 400x300 xc:#3060C0 " + (photos / "a.png").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const struct {
    const std::filesystem::path& folder;
    int32_t kind;
    int width;
    uint64_t digest;
  } cases[] = {
      {empty, KDA_LOAD_THUMBNAIL, 160, 0x21B815151AAA5DB8ull},
      {empty, KDA_LOAD_LARGE_PREVIEW, 320, 0x2209C5B4753EBFD6ull},
      {photos, KDA_LOAD_THUMBNAIL, 160, 0x4ED750B156EC0AF2ull},
      {photos, KDA_LOAD_LARGE_PREVIEW, 320, 0x1C439F9EB7E6CE4Cull},
  };
  // Each on a thread of its own at once, through a context of that thread sharing the
  // coordinator's, as the media workers compose them: the first to need a folder picture draws
  // it while the others wait for it.
  std::vector<std::thread> composers;
  for (const auto& c : cases) {
    composers.emplace_back([this, &c] {
      tagKdaContext* const context = KdaContextCreate_ThreadTransfer(context_);
      const HIMAGE preview = KdaLoadFolderPreviewAsHIMAGEW(context, c.folder.wstring().c_str(), c.kind);
      KdaContextClose(context);
      ASSERT_NE(preview, 0u) << c.folder << " " << c.kind;
      EXPECT_EQ(KIMWidth(preview), c.width);
      EXPECT_EQ(kelvo::test::ImageHash(preview), c.digest) << c.folder << " " << c.kind;
      KIMDeleteImage(preview);
    });
  }
  for (std::thread& composer : composers) composer.join();
}

TEST_F(MediaServices, TheSharedOpenGLContextIsHeldWhileBothOpenGLOptionsAreOn) {
  OneFormatGlHost opengl;
  options_->bOpenGlSupport = 1;
  options_->bOpenGl10BitColorSupport = 1;
  options_->ApplyChanges(true);
  EXPECT_EQ(options_->GetOpenGLLock(), nullptr) << "nothing changed: nothing is applied";
  options_->MarkViewerChanged();
  options_->ApplyChanges(true);
  void* const lock = options_->GetOpenGLLock();
  ASSERT_NE(lock, nullptr);
  options_->MarkViewerChanged();
  options_->ApplyChanges(true);
  EXPECT_EQ(options_->GetOpenGLLock(), lock) << "a held context is kept";
  options_->bOpenGl10BitColorSupport = 0;
  options_->MarkViewerChanged();
  options_->ApplyChanges(true);
  EXPECT_EQ(options_->GetOpenGLLock(), nullptr);
}

}  // namespace

// The data folder's keywords folder is the media context's keyword storage, so a filter on a
// category finds exactly the photos whose keywords hold one of its keywords, as exiftool reads
// them from the files.
TEST_F(MediaServices, AKeywordCategoryFilterFindsThePhotosOfItsKeywords) {
  const auto data = kelvo::test::MakeTempDir("data");
  options_->SetDataFolder(data.wstring().c_str());
  ASSERT_NE(options_->GetKeywordsDataFolder(true), nullptr);
  const std::filesystem::path keywords = options_->GetKeywordsDataFolder(false);
  kelvo::test::WriteFileBytes(keywords / "keywords.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<keywords version=\"2.0\"><hierarchy>"
                              "<keyword name=\"Pets\" category=\"yes\"><keyword name=\"Cat\" category=\"no\"/>"
                              "<keyword name=\"Dog\" category=\"no\"/></keyword>"
                              "<keyword name=\"Sea\" category=\"no\"/></hierarchy></keywords>");
  const auto photos = kelvo::test::MakeTempDir("photos");
  const std::pair<const char*, std::vector<std::string>> tagged[] = {
      {"cat.jpg", {"Cat"}}, {"dog_sea.jpg", {"Sea", "Dog"}}, {"sea.jpg", {"Sea"}}, {"none.jpg", {}},
      {"catalogue.jpg", {"Catalogue"}}, {"both.jpg", {"Dog", "Cat", "Sea"}}};
  for (const auto& [name, words] : tagged) {
    const auto file = photos / name;
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:gray", file.string()}).exit_code, 0);
    std::vector<std::string> arguments = {"-q", "-overwrite_original"};
    for (const std::string& word : words) arguments.push_back("-Keywords+=" + word);
    arguments.push_back(file.string());
    if (!words.empty()) ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", arguments).exit_code, 0);
  }
  // The photos exiftool lists with Cat or Dog among their keywords.
  const auto listed = kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-r", "-j", "-Keywords", photos.string()});
  ASSERT_EQ(listed.exit_code, 0);
  IKdaFilter* filter = KdaCreateFilter(context_);
  ASSERT_NE(filter, nullptr);
  filter->SetKeywordMode(1);
  filter->SetKeywordsText(L"Pets");
  ASSERT_EQ(filter->Prepare(), S_OK);
  for (const auto& [name, words] : tagged) {
    SCOPED_TRACE(name);
    const size_t at = listed.out.find(std::string("/") + name + "\"");
    ASSERT_NE(at, std::string::npos);
    const std::string record = listed.out.substr(at, listed.out.find('}', at) - at);
    const bool pet = record.find("\"Cat\"") != std::string::npos || record.find("\"Dog\"") != std::string::npos;
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath((photos / name).wstring().c_str(), path.Put()), S_OK);
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(path->CreateItem(context_, item.Put(), 5, nullptr), S_OK);
    EXPECT_EQ(filter->MatchItem(~0u, item.Get()), pet ? S_OK : S_FALSE);
  }
  filter->Release();
}
