// SPDX-License-Identifier: GPL-3.0-or-later
// A site's publishing pass over a real site of a root gallery and a sub-gallery made with the
// suite's own template: the first pass makes both with the site's stored settings and clears
// what no gallery made, the next one changes nothing, a new photo makes only its gallery again,
// the browser leaves the output alone meanwhile; a template gone or moved asks first; Stop
// makes and deletes nothing; names that are not web-safe are asked about.
#include "klu/publish/site_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/media_context.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/publish/html/tests/log_sink.h"
#include "klu/publish/site_state_file.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
std::string Narrow(const std::wstring& text) { return kp::WideToUtf8(text); }

class SitePassTest : public ShellDialogTest {
 protected:
  SitePassTest() : ShellDialogTest("Software\\KelvoSitePassTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    root_ = kelvo::test::MakeTempDir("site-pass-run");
    templ_ = root_ / "Lumiva 11" / "HTMLPublish" / "Simple.KHT";
    fs::create_directories(templ_);
    fs::copy(KELVO_GALLERY_TEMPLATE, templ_, fs::copy_options::recursive);
    site_ = root_ / "site";
    out_ = site_ / "_!_Output";
    fs::create_directories(site_ / "trips");
    fs::create_directories(out_ / "trips");
    Photo(site_ / "a.jpg");
    Photo(site_ / "b.jpg");
    Photo(site_ / "trips" / "c.jpg");
    settings_ = Wide(site_ / "album.ini");
    SetTemplate(Wide(templ_));
    WriteSiteValue(settings_, kSiteSection, L"ConfigVer", L"1");
    WriteSiteValue(settings_, kSitePublishSettingsSection, L"cTitle", L"\"!STRING:Site of ours\"");
    pass_.galleries = {
        {1, L"", Wide(out_) + L"/", {Wide(site_ / "a.jpg"), Wide(site_ / "b.jpg"), Wide(site_ / "trips")}, settings_,
         settings_},
        {0, L"trips/", Wide(out_ / "trips") + L"/", {Wide(site_ / "trips" / "c.jpg")}, settings_,
         Wide(site_ / "trips" / "album.ini")},
    };
    pass_.outputRoot = Wide(out_) + L"/";
    pass_.host = &host_;
    pass_.sink.progress = &log_;
    pass_.sink.stopped = [this] {
      wchar_t value[8] = {};
      KdaAlbumGetAttrW(Wide(out_ / "trips").c_str(), L"Attributes", L"DisabledRescan", L"", value, 8);
      rescanOff_ = rescanOff_ || std::wstring(value) == L"1";
      return stop_;
    };
    pass_.questions.messageBox = [this](const std::wstring& text, UINT type) {
      boxes_.push_back(Narrow(text));
      return (type & MB_YESNO) != 0 ? answer_ : IDOK;
    };
  }
  void TearDown() override {
    KdaDone();
    ShellDialogTest::TearDown();
  }
  static void Photo(const fs::path& path) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "plasma:", path.string()}).exit_code, 0);
  }
  void SetTemplate(const std::wstring& path) { WriteSiteValue(settings_, kSiteSection, L"TemplatePath", path.c_str()); }
  // Every file of the output with the time it was last written, but the album data files that
  // mark the output for the browser during every pass.
  std::map<std::string, fs::file_time_type> Written() const {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& entry : fs::recursive_directory_iterator(out_)) {
      if (!entry.is_regular_file() || entry.path().filename() == "_@KdaAlbumData.kda") continue;
      files[entry.path().lexically_relative(out_).string()] = entry.last_write_time();
    }
    return files;
  }

  fs::path root_, templ_, site_, out_;
  std::wstring settings_;
  GalleryScriptHost host_;
  script_test::LogSink log_;
  SitePass pass_;
  bool stop_ = false, rescanOff_ = false;
  int answer_ = IDYES;
  std::vector<std::string> boxes_;
};

TEST_F(SitePassTest, TheFirstPassMakesEveryGalleryTheNextChangesNothingAndANewPhotoOnlyItsGallery) {
  kelvo::test::WriteFileBytes(out_ / "old.html", "from an earlier template");
  ASSERT_EQ(RunSitePass(pass_), SitePassEnd::kCompleted) << Narrow(log_.log);
  EXPECT_NE(kelvo::test::ReadFileBytes(out_ / "index.html").find("<h1>Site of ours</h1>"), std::string::npos);
  EXPECT_TRUE(fs::exists(out_ / "trips" / "index.html"));
  EXPECT_TRUE(fs::exists(out_ / "trips" / "pages" / "p0001.html"));
  EXPECT_FALSE(fs::exists(out_ / "old.html"));
  // Only what no gallery made goes; the file that marks an output for the browser stays.
  EXPECT_EQ(log_.log.substr(log_.log.find(L"Deleting")), L"Deleting file '" + Wide(out_ / "old.html") + L"'");
  EXPECT_TRUE(rescanOff_);
  wchar_t value[8] = {};
  KdaAlbumGetAttrW(Wide(out_ / "trips").c_str(), L"Attributes", L"DisabledRescan", L"gone", value, 8);
  EXPECT_EQ(Narrow(value), "gone");
  const std::vector<std::wstring> keep = pass_.keep;
  EXPECT_NE(std::find(keep.begin(), keep.end(), Wide(out_ / "trips" / "index.html")), keep.end());
  EXPECT_TRUE(boxes_.empty());

  // Nothing changed: nothing is written or deleted, and the same files make up the site.
  const auto before = Written();
  log_.log.clear();
  ASSERT_EQ(RunSitePass(pass_), SitePassEnd::kCompleted) << Narrow(log_.log);
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(pass_.keep, keep);
  EXPECT_EQ(log_.log.find(L"Deleting"), std::wstring::npos);

  // A new photo in the sub-gallery makes that gallery again and leaves the root's pages.
  Photo(site_ / "trips" / "d.jpg");
  pass_.galleries[1].items.push_back(Wide(site_ / "trips" / "d.jpg"));
  ASSERT_EQ(RunSitePass(pass_), SitePassEnd::kCompleted) << Narrow(log_.log);
  const auto after = Written();
  EXPECT_EQ(after.at("index.html"), before.at("index.html"));
  EXPECT_NE(after.at("trips/index.html"), before.at("trips/index.html"));
  EXPECT_TRUE(fs::exists(out_ / "trips" / "pages" / "p0002.html"));
}

TEST_F(SitePassTest, AMissingTemplateFailsWithItsBoxAndDeletesNothing) {
  SetTemplate(Wide(root_ / "Gone.KHT"));
  kelvo::test::WriteFileBytes(out_ / "old.html", "kept");
  EXPECT_EQ(RunSitePass(pass_), SitePassEnd::kFailed);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find((root_ / "Gone.KHT").string()), std::string::npos);
  EXPECT_TRUE(fs::exists(out_ / "old.html"));
  EXPECT_FALSE(fs::exists(out_ / "index.html"));
}

TEST_F(SitePassTest, ATemplateFoundUnderTheNewestFolderIsTakenOnlyWhenTheUserAgrees) {
  const std::wstring older = Wide(root_ / "Lumiva 9" / "HTMLPublish" / "Simple.KHT");
  SetTemplate(older);
  answer_ = IDNO;
  EXPECT_EQ(RunSitePass(pass_), SitePassEnd::kFailed);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(templ_.string()), std::string::npos);
  EXPECT_EQ(ReadSiteValue(settings_, kSiteSection, L"TemplatePath", L""), older);
  answer_ = IDYES;
  EXPECT_EQ(RunSitePass(pass_), SitePassEnd::kCompleted);
  EXPECT_EQ(ReadSiteValue(settings_, kSiteSection, L"TemplatePath", L""), Wide(templ_));
  EXPECT_TRUE(fs::exists(out_ / "index.html"));
}

TEST_F(SitePassTest, StopDuringTheChecksMakesAndDeletesNothing) {
  kelvo::test::WriteFileBytes(out_ / "old.html", "kept");
  stop_ = true;
  EXPECT_EQ(RunSitePass(pass_), SitePassEnd::kStopped);
  EXPECT_FALSE(fs::exists(out_ / "index.html"));
  EXPECT_TRUE(fs::exists(out_ / "old.html"));
}

TEST(SiteFileNamesTest, NamesThatAreNotWebSafeAreAskedAboutAndNoStopsTheCheck) {
  const struct {
    std::vector<std::wstring> keep;
    bool goOn;
    bool passes;
    std::vector<std::string> asked;
  } cases[] = {
      {{L"/site/out/", L"/site/out/index.html", L"/site/out/pages/"}, false, true, {}},
      {{L"/site/out/", L"/site/out/a b.jpg", L"/site/out/\u00e9t\u00e9/"}, false, false, {"a b.jpg"}},
      {{L"/site/out/", L"/site/out/a b.jpg", L"/site/out/\u00e9t\u00e9/"}, true, true, {"a b.jpg", "\xC3\xA9t\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    SitePassQuestions questions;
    questions.goOnWithName = [&](const std::wstring& name) {
      asked.push_back(Narrow(name));
      return c.goOn;
    };
    EXPECT_EQ(CheckSiteFileNames(c.keep, {}, questions), c.passes);
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace
