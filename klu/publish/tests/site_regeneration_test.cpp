// SPDX-License-Identifier: GPL-3.0-or-later
// The publishing pass's checks over a real gallery's state file: an unchanged gallery matches
// and its clean-up deletes nothing; each kind of change (an edited photo, a renamed one, an
// edited template file, a moved site, a page deleted by hand, a settings version the site bar
// reset) makes it differ; a damaged rule count cannot hold the check; Stop ends a check and
// the clean-up; the clean-up removes only what no gallery listed, inside the output folder,
// planted links as links; and the server rules get the gallery's path in front.
#include "klu/publish/site_regeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/html/tests/log_sink.h"
#include "klu/publish/site_state_file.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Every path below the folder, relative, sorted; folders end with '/'.
std::vector<std::string> Tree(const fs::path& folder) {
  // The iterator does not go through links to folders, so a link shows up as a single entry and
  // the files behind it are never listed. Its order is unspecified, hence the sort before any
  // comparison.
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // is_directory() looks through a link, so without the is_symlink() test a link to a folder
    // would get the '/' of a real one. A kept link therefore reads "trips/listed-link", a real
    // folder "trips/".
    paths.push_back(entry.path().lexically_relative(folder).string() + (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Each test starts from a gallery whose state file has just been written from what is on the disk,
// so a difference it finds comes from what the test itself changed. The template, the site and its
// output all lie below one temporary folder.
class SiteRegenerationTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    root_ = kelvo::test::MakeTempDir("site-pass");
    templ_ = root_ / "Classic.KHT";
    fs::create_directories(templ_ / "images");
    kelvo::test::WriteFileBytes(templ_ / "main.js", "function GenerateAlbum() {}\n");
    kelvo::test::WriteFileBytes(templ_ / "images" / "back.png", "back");
    site_ = root_ / "site";
    fs::create_directories(site_ / "trips");
    kelvo::test::WriteFileBytes(site_ / "a.jpg", std::string(4000, 'a'));
    kelvo::test::WriteFileBytes(site_ / "b.jpg", std::string(4000, 'b'));
    out_ = site_ / "_!_Output";
    fs::create_directories(out_ / "trips");
    // The sub-gallery's page is on the disk but not in Output(), so a clean-up given only that
    // list would take it as stale. Tests that run the clean-up add the sub-gallery's paths
    // themselves.
    for (const char* name : {"index.html", "p1.html", "trips/index.html"}) kelvo::test::WriteFileBytes(out_ / name, name);
    state_ = site_ / "album.ini";
    Generate();
  }
  // Built from the disk at each call, so renaming b.jpg to c.jpg changes the list itself and not
  // just a checksum. The order is the template's entries, then the photos, then the sub-gallery's
  // folder. The photos are sorted because a folder's listing order may change, and the list has to
  // come out the same when it is written and when it is checked.
  std::vector<std::wstring> Sources() const {
    std::vector<std::wstring> sources = TemplateSourceEntries(Wide(templ_));
    std::vector<std::wstring> photos;
    for (const auto& entry : fs::directory_iterator(site_)) {
      if (entry.path().extension() == ".jpg") photos.push_back(Wide(entry.path()));
    }
    std::sort(photos.begin(), photos.end());
    photos.push_back(Wide(site_ / "trips"));
    sources.insert(sources.end(), photos.begin(), photos.end());
    return sources;
  }
  // A fixed list that does not look at the disk: a page deleted by hand is still named in the
  // state file, which is how its absence can be noticed.
  std::vector<std::wstring> Output() const {
    return {Wide(out_), Wide(out_ / "index.html"), Wide(out_ / "p1.html")};
  }
  // Takes whatever is on the disk now as the new reference, under settings version "4" and with
  // one special-file rule. The null callbacks mean that nothing can stop the writing and nobody is
  // told of its progress.
  void Generate() {
    ASSERT_TRUE(WriteSiteSourceFiles(Wide(state_), Sources(), nullptr));
    ASSERT_TRUE(WriteSiteGeneratedFiles(Wide(state_), L"4", Output(), {{L"counter/", L"*.txt", 1}}, nullptr, nullptr));
  }
  // With a sink this compares a freshly built list with the stored one; without arguments the same
  // name only builds the list.
  SiteCheck Sources(const SitePassSink& sink) const { return CheckSiteSourceFiles(Wide(state_), Sources(), sink); }
  // Each call begins with empty lists and drops the rules it reads, so the callers judge by the
  // result alone.
  SiteCheck Generated(const std::wstring& version, std::vector<std::wstring>* paths = nullptr) const {
    std::vector<std::wstring> generated;
    std::list<SSpecialFile> rules;
    const SiteCheck check = CheckSiteGeneratedFiles(Wide(state_), version, generated, rules, {});
    if (paths) *paths = generated;
    return check;
  }

  fs::path root_, templ_, site_, out_, state_;
};

TEST_F(SiteRegenerationTest, AnUnchangedGalleryMatchesAndItsCleanUpDeletesNothing) {
  EXPECT_EQ(Sources({}), SiteCheck::kMatches);
  std::vector<std::wstring> generated;
  std::list<SSpecialFile> rules;
  ASSERT_EQ(CheckSiteGeneratedFiles(Wide(state_), L"4", generated, rules, {}), SiteCheck::kMatches);
  // The check also hands back the stored paths in their stored order, and the clean-up below uses
  // them as its list of what to keep.
  EXPECT_EQ(generated, Output());
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules.front().dirMask, L"counter/");
  EXPECT_EQ(rules.front().fileMask, L"*.txt");
  EXPECT_EQ(rules.front().mode, 1);

  // The sub-gallery's folder is listed with a trailing slash and its page under "TRIPS" in
  // capitals, while the disk has "trips". Both must still count as listed, or the clean-up would
  // delete a page that a gallery made.
  generated.push_back(Wide(out_ / "trips") + L"/");
  generated.push_back(Wide(out_ / "TRIPS" / "index.html"));
  const std::vector<std::string> before = Tree(out_);
  script_test::LogSink display;
  EXPECT_TRUE(DeleteStaleFiles(Wide(out_) + L"/", generated, {&display, nullptr}));
  EXPECT_EQ(Tree(out_), before);
  // An empty log shows that no deletion was even announced.
  EXPECT_TRUE(display.log.empty());
}

TEST_F(SiteRegenerationTest, EachKindOfChangeMakesTheGalleryDiffer) {
  // The two flags are separate because sources and output are checked apart: each change upsets
  // one check at most and must leave the other matching. The edited photo keeps its 4000 bytes, so
  // its size alone would not give it away. The damaged rule count promises 5 rules where one is
  // stored. The last row changes only the letter case of the checksums, so both checks must still
  // match.
  const struct {
    const char* change;
    std::function<void()> make;
    bool sourcesMatch, outputMatches;
  } cases[] = {
      {"a photo edited in place", [&] { kelvo::test::WriteFileBytes(site_ / "a.jpg", std::string(4000, 'A')); }, false, true},
      {"a template file edited", [&] { kelvo::test::WriteFileBytes(templ_ / "images" / "back.png", "front"); }, false, true},
      {"a photo renamed", [&] { fs::rename(site_ / "b.jpg", site_ / "c.jpg"); }, false, true},
      {"a page deleted by hand", [&] { fs::remove(out_ / "p1.html"); }, true, false},
      {"a page edited by hand", [&] { kelvo::test::WriteFileBytes(out_ / "index.html", "other"); }, true, false},
      {"the state file names another place", [&] { WriteSiteValue(Wide(state_), kSiteSourceFilesSection, L"IniFileName", L"/elsewhere/album.ini"); }, false, true},
      {"the site bar reset the version", [&] { WriteSiteValue(Wide(state_), kSiteGeneratedFilesSection, L"ConfigVer", L"0"); }, true, false},
      {"a rule count a damaged file promises", [&] { WriteSiteValue(Wide(state_), kSiteSpecialFilesSection, L"SpecialFilesCount", L"5"); }, true, false},
      {"the checksums stored in capitals", [&] {
         // Entry 0000 is the output folder, which has no checksum of a file's content, so only
         // 0001 (index.html) and 0002 (p1.html) are put in capitals.
         for (int i = 1; i < 3; ++i) {
           const std::wstring key = L"FileChecksum000" + std::to_wstring(i);
           std::wstring value = ReadSiteValue(Wide(state_), kSiteGeneratedFilesSection, key.c_str(), L"");
           for (wchar_t& c : value) c = static_cast<wchar_t>(towupper(c));
           WriteSiteValue(Wide(state_), kSiteGeneratedFilesSection, key.c_str(), value.c_str());
         }
       }, true, true},
  };
  for (const auto& c : cases) {
    // Writing the state anew also undoes what the row before did to the state file: its place, its
    // version and its rule count.
    Generate();
    c.make();
    EXPECT_EQ(Sources({}) == SiteCheck::kMatches, c.sourcesMatch) << c.change;
    EXPECT_EQ(Generated(L"4") == SiteCheck::kMatches, c.outputMatches) << c.change;
    // Only the renaming row leaves b.jpg missing. In the others there is no c.jpg, and the rename
    // would throw.
    if (!fs::exists(site_ / "b.jpg")) fs::rename(site_ / "c.jpg", site_ / "b.jpg");
    // The disk has to be put back as well, because the next Generate() would otherwise record the
    // changed files as the right ones.
    kelvo::test::WriteFileBytes(site_ / "a.jpg", std::string(4000, 'a'));
    kelvo::test::WriteFileBytes(templ_ / "images" / "back.png", "back");
    for (const char* name : {"index.html", "p1.html"}) kelvo::test::WriteFileBytes(out_ / name, name);
  }
  // A settings file without a version stored that default on both sides.
  ASSERT_TRUE(WriteSiteGeneratedFiles(Wide(state_), kSiteConfigVerMissing, Output(), {}, nullptr, nullptr));
  // The marker for a missing version matches itself like any other value, while "4" against it
  // differs although no file has changed.
  EXPECT_EQ(Generated(kSiteConfigVerMissing), SiteCheck::kMatches);
  EXPECT_EQ(Generated(L"4"), SiteCheck::kDiffers);
}

TEST_F(SiteRegenerationTest, StopEndsTheCheckAndTheCleanUp) {
  // The sink answers yes at its second question, before the list of seven entries is through. A
  // final count of exactly 2 shows that the check does not ask again after a yes.
  int asked = 0;
  EXPECT_EQ(Sources({nullptr, [&] { return ++asked == 2; }}), SiteCheck::kStopped);
  EXPECT_EQ(asked, 2);
  const fs::path old = root_ / "old";
  fs::create_directories(old);
  for (const char* name : {"old1.html", "old2.html", "old3.html"}) kelvo::test::WriteFileBytes(old / name, name);
  // With nothing to keep, all three files are stale, and Stop is set from the start. One still
  // goes, so 3 - 1 = 2 remain. Which one it is depends on the folder's order, so only the number
  // is tested.
  EXPECT_FALSE(DeleteStaleFiles(Wide(old) + L"/", {}, {nullptr, [] { return true; }}));
  EXPECT_EQ(Tree(old).size(), 2u) << "one file removed, then Stop";
}

TEST_F(SiteRegenerationTest, TheCleanUpRemovesWhatNoGalleryListedAndNothingOutsideTheOutput) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside / "keep");
  kelvo::test::WriteFileBytes(outside / "keep" / "photo.jpg", "keep");
  kelvo::test::WriteFileBytes(out_ / "old-template.css", "old");
  fs::create_directories(out_ / "gone-gallery" / "thumbs");
  kelvo::test::WriteFileBytes(out_ / "gone-gallery" / "thumbs" / "t.jpg", "t");
  kelvo::test::WriteFileBytes(out_ / "trips" / "stale.html", "stale");
  // Both links lead to the same folder outside the output, but only the one in trips is in the
  // keep list. The clean-up must remove the unlisted link itself and never go through either of
  // them.
  fs::create_directory_symlink(outside / "keep", out_ / "planted");
  fs::create_directory_symlink(outside / "keep", out_ / "trips" / "listed-link");
  const std::vector<std::wstring> keep{Wide(out_) + L"/", Wide(out_ / "index.html"), Wide(out_ / "p1.html"),
                                       Wide(out_ / "trips") + L"/", Wide(out_ / "trips" / "index.html"),
                                       Wide(out_ / "trips" / "listed-link")};
  script_test::LogSink display;
  EXPECT_TRUE(DeleteStaleFiles(Wide(out_) + L"/", keep, {&display, nullptr}));
  EXPECT_EQ(Tree(out_), (std::vector<std::string>{"index.html", "p1.html", "trips/", "trips/index.html",
                                                  "trips/listed-link"}));
  // Following a link would have reached this photo, which no keep list names.
  EXPECT_EQ(kelvo::test::ReadFileBytes(outside / "keep" / "photo.jpg"), "keep");
  const std::string log = kp::WideToUtf8(display.log);
  // The link is announced as a file although it leads to a folder, since only the link goes. Each
  // line is looked for on its own because the order of deletion is not fixed.
  for (const std::string& line : {"Deleting dir '" + (out_ / "gone-gallery").string() + "'",
                                  "Deleting file '" + (out_ / "old-template.css").string() + "'",
                                  "Deleting file '" + (out_ / "planted").string() + "'",
                                  "Deleting file '" + (out_ / "trips" / "stale.html").string() + "'"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  }
}

TEST(SpecialFileRulesTest, TheGallerysPathGoesInFrontWithoutOneTrailingSlash) {
  const std::list<SSpecialFile> rules{{L"counter/", L"*.txt", 1}, {L"", L"guestbook.php", 1}, {L"data", L"*", 0}};
  // The list already holds a rule, to show that new ones are added behind it and replace nothing.
  std::vector<SSyncRule> server{{L"x", L"y", 1}};
  // The gallery's path and the rule's folder are joined, then one trailing slash is dropped:
  // "trips/" + "counter/" becomes "trips/counter", "trips/" + "" becomes "trips", and "trips/" +
  // "data" has none to drop. For the root gallery the path is empty, so "stats/" becomes "stats".
  AddSpecialFileRules(L"trips/", rules, server);
  AddSpecialFileRules(L"", {{L"stats/", L"*.log", 1}}, server);
  const std::vector<std::tuple<std::wstring, std::wstring, int>> expected{
      {L"x", L"y", 1}, {L"trips/counter", L"*.txt", 1}, {L"trips", L"guestbook.php", 1}, {L"trips/data", L"*", 0},
      {L"stats", L"*.log", 1}};
  // Tuples can be compared with ==, so one check covers folder, name and action of all the rules
  // and their order.
  std::vector<std::tuple<std::wstring, std::wstring, int>> got;
  for (const SSyncRule& rule : server) got.emplace_back(rule.folderPattern, rule.namePattern, rule.action);
  EXPECT_EQ(got, expected);
}

}  // namespace
