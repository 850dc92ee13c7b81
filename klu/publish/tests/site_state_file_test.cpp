// SPDX-License-Identifier: GPL-3.0-or-later
// The site's state file written into real files and read back by Python's configparser (its
// sections, keys and UTF-8 values exactly), its checksums against md5sum, the template's source
// entries against Python's own depth-first listing, a write stopped half way, the special-file
// rules over an earlier longer list, the settings file a gallery uses and the version bump.
#include "klu/publish/site_state_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/site_regeneration.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// The file's sections and keys as configparser reads them, one "[section] key=value" a line,
// keys in their own letter case.
std::string Parsed(const fs::path& file) {
  // The options make the parser exact: strict fails on a section or key written twice, no
  // interpolation leaves a '%' in a path as it is, and optionxform=str stops keys from being
  // lowered. Sections and keys come out in the file's own order, so a comparison with this text
  // also tests the order of writing.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import configparser, sys\n"
       "p = configparser.ConfigParser(interpolation=None, strict=True)\n"
       "p.optionxform = str\n"
       "p.read(sys.argv[1], encoding='utf-8')\n"
       "for s in p.sections():\n"
       "    for k, v in p.items(s):\n"
       "        print('[%s] %s=%s' % (s, k, v))\n",
       file.string()});
  // A parse error ends Python with a non-zero code. A file that does not exist is no error to
  // configparser and gives an empty text.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

std::string Md5sum(const fs::path& file) {
  const auto run = kelvo::test::RunProgram("/usr/bin/md5sum", {file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // md5sum prints 32 hexadecimal digits in small letters and then the file's name; only the digits
  // are wanted.
  return run.out.substr(0, 32);
}

// The template has a folder within a folder, so that a listing has some depth to get wrong. The
// photo and the state file lie under names with non-ASCII letters, which therefore take part in
// opening the files as well as in the stored values.
class SiteStateFileTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    root_ = kelvo::test::MakeTempDir("site-state");
    fs::create_directories(root_ / "Classic.KHT" / "images" / "icons");
    kelvo::test::WriteFileBytes(root_ / "Classic.KHT" / "main.js", "function GenerateAlbum() {}\n");
    kelvo::test::WriteFileBytes(root_ / "Classic.KHT" / "images" / "back.png", std::string(3000, 'b'));
    kelvo::test::WriteFileBytes(root_ / "Classic.KHT" / "images" / "icons" / "up.png", "up");
    kelvo::test::WriteFileBytes(root_ / "Classic.KHT" / "style.css", "body {}\n");
    fs::create_directories(root_ / "Fotky léto");
    kelvo::test::WriteFileBytes(root_ / "Fotky léto" / "Žlutý kůň.jpg", std::string(5000, 'y'));
    // Only the path is set here; the file first comes into being when a test writes to it.
    state_ = root_ / "Fotky léto" / "album.ini";
  }

  fs::path root_, state_;
};

TEST_F(SiteStateFileTest, TheTemplatesEntriesFollowTheFoldersOwnDepthFirstListing) {
  // os.scandir does not sort, so the expected order is the folder's raw one, with each folder's
  // contents straight after it and the template itself first. Both listings read the same
  // untouched folders, which is what makes their orders comparable. A sorted listing on the tested
  // side could fail here.
  const auto run = kelvo::test::RunProgram("/usr/bin/python3",
                                           {"-c",
                                            "import os, sys\n"
                                            "def walk(p):\n"
                                            "    for e in os.scandir(p):\n"
                                            "        print(e.path)\n"
                                            "        if e.is_dir(follow_symlinks=False): walk(e.path)\n"
                                            "print(sys.argv[1]); walk(sys.argv[1])\n",
                                            (root_ / "Classic.KHT").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string listed;
  for (const std::wstring& entry : TemplateSourceEntries(Wide(root_ / "Classic.KHT"))) {
    listed += kp::WideToUtf8(entry) + "\n";
  }
  EXPECT_EQ(listed, run.out);
  // A path that is a file and not a folder gives a list of just itself.
  EXPECT_EQ(TemplateSourceEntries(Wide(root_ / "Classic.KHT" / "main.js")),
            std::vector<std::wstring>{Wide(root_ / "Classic.KHT" / "main.js")});
}

TEST_F(SiteStateFileTest, SourcesAndOutputAreStoredWithTheirChecksumsAsConfigparserReadsThem) {
  const fs::path photo = root_ / "Fotky léto" / "Žlutý kůň.jpg";
  // Never created. A source that cannot be read must not fail the write: it keeps its place in the
  // list and gets an empty checksum.
  const fs::path gone = root_ / "Fotky léto" / "gone.jpg";
  const std::vector<std::wstring> sources{Wide(root_ / "Classic.KHT"), Wide(root_ / "Classic.KHT" / "main.js"),
                                          Wide(photo), Wide(gone)};
  // This callback returns true to go on, the opposite of the sink's stopped(), where true means to
  // end.
  ASSERT_TRUE(WriteSiteSourceFiles(Wide(state_), sources, [] { return true; }));
  const fs::path out = root_ / "_!_Output";
  fs::create_directories(out);
  kelvo::test::WriteFileBytes(out / "index.html", "<html></html>");
  const std::list<SSpecialFile> rules{{L"images", L"*.png", 1}, {L"", L"counter.txt", 0}};
  std::vector<int> positions;
  ASSERT_TRUE(WriteSiteGeneratedFiles(Wide(state_), kSiteConfigVerMissing, {Wide(out), Wide(out / "index.html")},
                                      rules, [] { return true; }, [&](int percent) { positions.push_back(percent); }));
  // Two paths and two rules make four positions, 25 apart. The last is 75, so a caller who wants
  // to show 100 has to do that itself.
  EXPECT_EQ(positions, (std::vector<int>{0, 25, 50, 75}));

  // Entries are numbered from 0000 with four digits, and each count stands before the entries it
  // covers. A folder has "!DIR" in place of a checksum. The output's sections follow the sources'
  // section, which the second write must leave untouched. A missing version is stored as its
  // marker and not left out.
  const std::string expected =
      "[HtmlSite_SourceFiles] IniFileName=" + state_.string() +
      "\n[HtmlSite_SourceFiles] FilesCount=4"
      "\n[HtmlSite_SourceFiles] FileName0000=" + (root_ / "Classic.KHT").string() +
      "\n[HtmlSite_SourceFiles] FileChecksum0000=!DIR"
      "\n[HtmlSite_SourceFiles] FileName0001=" + (root_ / "Classic.KHT" / "main.js").string() +
      "\n[HtmlSite_SourceFiles] FileChecksum0001=" + Md5sum(root_ / "Classic.KHT" / "main.js") +
      "\n[HtmlSite_SourceFiles] FileName0002=" + photo.string() +
      "\n[HtmlSite_SourceFiles] FileChecksum0002=" + Md5sum(photo) +
      "\n[HtmlSite_SourceFiles] FileName0003=" + gone.string() +
      "\n[HtmlSite_SourceFiles] FileChecksum0003="
      "\n[HtmlSite_GeneratedFiles] ConfigVer=!must_be_set"
      "\n[HtmlSite_GeneratedFiles] FilesCount=2"
      "\n[HtmlSite_GeneratedFiles] FileName0000=" + out.string() +
      "\n[HtmlSite_GeneratedFiles] FileChecksum0000=!DIR"
      "\n[HtmlSite_GeneratedFiles] FileName0001=" + (out / "index.html").string() +
      "\n[HtmlSite_GeneratedFiles] FileChecksum0001=" + Md5sum(out / "index.html") +
      "\n[HtmlSite_SpecialFiles] SpecialFilesCount=2"
      "\n[HtmlSite_SpecialFiles] DirMask0000=images"
      "\n[HtmlSite_SpecialFiles] FileMask0000=*.png"
      "\n[HtmlSite_SpecialFiles] Mode0000=1"
      "\n[HtmlSite_SpecialFiles] DirMask0001="
      "\n[HtmlSite_SpecialFiles] FileMask0001=counter.txt"
      "\n[HtmlSite_SpecialFiles] Mode0001=0\n";
  // The whole text is compared, so a key too many, a key missing or a changed order fails as well
  // as a wrong value.
  EXPECT_EQ(Parsed(state_), expected);

  // The parser has shown that the bytes are right; this shows that the program's own reader turns
  // them back into the same wide string.
  EXPECT_EQ(ReadSiteValue(Wide(state_), kSiteSourceFilesSection, L"FileName0002", L""), Wide(photo))
      << "a non-ASCII path comes back as it was written";

  // A second generation replaces the output list; the rules' section keeps keys above the new
  // count, which readers ignore.
  ASSERT_TRUE(WriteSiteGeneratedFiles(Wide(state_), L"3", {Wide(out)}, {{L"", L"*.txt", 1}}, nullptr, nullptr));
  const std::string again = Parsed(state_);
  // The search text runs on into the next section's header. That proves nothing follows entry
  // 0000, so FileName0001 of the earlier, longer list is gone.
  EXPECT_NE(again.find("[HtmlSite_GeneratedFiles] ConfigVer=3\n[HtmlSite_GeneratedFiles] FilesCount=1\n"
                       "[HtmlSite_GeneratedFiles] FileName0000=" + out.string() + "\n"
                       "[HtmlSite_GeneratedFiles] FileChecksum0000=!DIR\n[HtmlSite_SpecialFiles]"),
            std::string::npos)
      << again;
  // The rules' section is treated differently from the output's: entry 0000 is overwritten and the
  // count drops from 2 to 1, but entry 0001 stays in the file. A reader must therefore go by the
  // count and not by the keys it finds.
  EXPECT_NE(again.find("[HtmlSite_SpecialFiles] SpecialFilesCount=1\n"), std::string::npos) << again;
  EXPECT_NE(again.find("[HtmlSite_SpecialFiles] FileMask0000=*.txt\n"), std::string::npos) << again;
  EXPECT_NE(again.find("[HtmlSite_SpecialFiles] FileMask0001=counter.txt\n"), std::string::npos) << again;
}

TEST_F(SiteStateFileTest, AStoppedWriteLeavesFewerPairsThanItsCountAndNeverMatches) {
  const std::vector<std::wstring> sources{Wide(root_ / "Classic.KHT"), Wide(root_ / "Classic.KHT" / "main.js"),
                                          Wide(root_ / "Classic.KHT" / "style.css")};
  // The first question gives 1 < 2, go on, and the second 2 < 2, stop. By then the pairs 0000 and
  // 0001 are in the file, and 0002 is never written.
  int asked = 0;
  EXPECT_FALSE(WriteSiteSourceFiles(Wide(state_), sources, [&] { return ++asked < 2; }));
  const std::string stopped = Parsed(state_);
  // The count is the full 3 although only two pairs follow. Were it written last or lowered to
  // fit, a half-written list could pass for a whole one.
  EXPECT_NE(stopped.find("[HtmlSite_SourceFiles] FilesCount=3\n"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("FileChecksum0001=" + Md5sum(root_ / "Classic.KHT" / "main.js")), std::string::npos);
  EXPECT_EQ(stopped.find("FileName0002"), std::string::npos) << stopped;
  // Nothing on the disk has changed, so the difference comes only from the missing third pair.
  // That is how a gallery whose state was cut short gets made again.
  EXPECT_EQ(CheckSiteSourceFiles(Wide(state_), sources, {}), SiteCheck::kDiffers);

  // Written again whole, nothing of the stopped write stays.
  ASSERT_TRUE(WriteSiteSourceFiles(Wide(state_), {sources[0]}, nullptr));
  // Pair 0001 of the stopped write would still be here if the section were not emptied before the
  // shorter list is written.
  EXPECT_EQ(Parsed(state_).find("FileName0001"), std::string::npos);
  EXPECT_EQ(CheckSiteSourceFiles(Wide(state_), {sources[0]}, {}), SiteCheck::kMatches);
}

TEST_F(SiteStateFileTest, AGalleryKeepingItsOwnSettingsUsesItsOwnFileAndTheVersionRises) {
  const std::wstring own = Wide(state_), root = Wide(root_ / "root.ini");
  // The first row runs before any LocalConfig is stored and so stands for a gallery that never
  // chose. The word "true" counts in small or capital letters; other words, "yes" among them,
  // leave the gallery with the root's settings.
  const struct {
    const wchar_t* localConfig;
    bool ownFile;
  } cases[] = {{nullptr, false}, {L"false", false}, {L"true", true}, {L"TRUE", true}, {L"yes", false}};
  for (const auto& c : cases) {
    WriteSiteValue(own, kSiteSection, L"LocalConfig", c.localConfig);
    // The null of the first row must not reach the conversion, so the message uses an empty text
    // for it.
    EXPECT_EQ(SiteSettingsFile(own, root), c.ownFile ? own : root) << (c.localConfig ? kp::WideToUtf8(c.localConfig) : "");
  }
  // Nothing has been written to root.ini yet: a missing version counts as 0 and rises to 1.
  BumpSiteConfigVer(root);
  EXPECT_EQ(ReadSiteValue(root, kSiteSection, L"ConfigVer", L""), L"1");
  WriteSiteValue(root, kSiteSection, L"ConfigVer", L"41");
  BumpSiteConfigVer(root);
  // 41 rises to 42 as a number. Comparing the whole file also shows that choosing a settings file
  // in the loop above wrote nothing into the root's.
  EXPECT_EQ(Parsed(root_ / "root.ini"), "[HtmlSite] ConfigVer=42\n");
}

}  // namespace
