// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile templates: a script writes only below the output folder and its temp_out folder and
// reads only below those, its working copy, the album's sources and the chosen photos; links
// lead nowhere out, a runaway loop is cancelled and a huge string ends at the heap limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;
using script_test::TempFolder;
namespace fs = std::filesystem;

// Plants files in a folder that a run is not given, lets scripts reach for them and checks three
// things: the text returned, the log and the files on disk. A refused access ends the script, so
// such a run returns empty text and the log names the path. Tests therefore clear the log before a
// run whose refusal they look for. Where a path should be open, a run that succeeds shows that the
// refusals are not simply due to a missing file or a broken script.
class HostileTemplate : public ScriptFixture {
 protected:
  // Joins text only and resolves nothing, so "../" and link names stay as the script wrote them,
  // which is how the error has to name them.
  std::string Out(const std::string& relative = "") const { return output_.path().string() + "/" + relative; }
  TempFolder outside_;
};

TEST_F(HostileTemplate, EveryPathOutsideTheGalleryIsAScriptErrorNamingIt) {
  outside_.Write("victim.txt", "keep");
  // Both links have names inside the output folder but lead out of it, so comparing the text of
  // paths would let them through.
  fs::create_symlink(outside_.path(), output_.path() / "link");
  fs::create_symlink(outside_.path() / "victim.txt", output_.path() / "file-link");
  const std::string victim = outside_.path().string() + "/victim.txt";
  const struct {
    std::string body;
    std::string named;  // the path the error names
  } cases[] = {
      {"DeleteFile('" + victim + "');", victim},
      {"SaveString(outputFolder + '../../x', 'x', 0);", Out("../../x")},
      {"SaveString('" + Out("link/victim.txt") + "', 'gone', 0);", Out("link/victim.txt")},
      {"CopyFile('" + victim + "', outputFolder + 'stolen.txt', 1);", victim},
      {"CreateDir('" + outside_.path().string() + "/made');", outside_.path().string() + "/made"},
      {"LoadString('/etc/passwd', 0);", "/etc/passwd"},
      {"FileExists('" + Out("link/victim.txt") + "');", Out("link/victim.txt")},
      {"SaveString('relative-name.txt', 'x', 0);", "relative-name.txt"},
      {"SaveString(outputFolder + 'file-link', 'gone', 0);", Out("file-link")},
  };
  for (const auto& c : cases) {
    sink_.log.clear();
    // The added return tells a refusal that ends the script from a call that merely fails and lets
    // it continue.
    EXPECT_EQ(RunBody(c.body + "\nreturn 'went on';"), L"") << c.body;
    EXPECT_NE(sink_.log.find(L"access outside the gallery's folders refused: " + kp::Utf8ToWide(c.named)),
              std::wstring::npos)
        << c.body << "\n" << kp::WideToUtf8(sink_.log);
  }
  // The log alone would not show an access that was reported but carried out all the same.
  EXPECT_EQ(outside_.Read("victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside_.path() / "made"));
  EXPECT_FALSE(fs::exists(output_.path() / "stolen.txt"));
}

TEST_F(HostileTemplate, InsideTheGalleryFilesAreWrittenCopiedListedAndDeleted) {
  template_.Write("style.css", "body{}");
  const std::wstring result = RunBody(
      "CreateDir(outputFolder + 'img/thumbs');\n"
      "SaveString(outputFolder + 'img/thumbs/a.txt', 'caf\\u00e9', 0);\n"
      "var copied = CopyFile(templateFolder + 'style.css', outputFolder + 'style.css', FIL_OM_FAIL);\n"
      "var again = CopyFile(templateFolder + 'style.css', outputFolder + 'style.css', FIL_OM_FAIL);\n"
      "SaveString(outputFolder + 'gone.txt', 'x', 0);\n"
      "var deleted = DeleteFile(outputFolder + 'gone.txt');\n"
      "SaveString(templateFolder + 'temp_out/work.txt', 'w', 0);\n"
      "return [copied, again, deleted, LoadString(outputFolder + 'img/thumbs/a.txt', 0), "
      "IsDirectory(outputFolder + 'img'), FileExists(outputFolder + 'gone.txt'), "
      "GetFileSize(outputFolder + 'img/thumbs/*.txt')].join();");
  // The second copy returns false because the target exists, and the script goes on, unlike after
  // a refused path. The size is 5 because the four letters of the word take five bytes in UTF-8,
  // and the pattern matches that one file.
  EXPECT_EQ(result, L"true,false,true,caf\u00e9,true,false,5") << kp::WideToUtf8(sink_.log);
  EXPECT_EQ(output_.Read("style.css"), "body{}");
  EXPECT_EQ(template_.Read("temp_out/work.txt"), "w");
  const std::wstring out = output_.wide() + L"/";
  // The list follows the order of creation. The deleted gone.txt has left it, the failed second
  // copy adds nothing, and CreateDir enters the path it was given but not the "img" level above.
  EXPECT_EQ(engine_.GetOutputList(),
            (std::vector<std::wstring>{out + L"img/thumbs", out + L"img/thumbs/a.txt", out + L"style.css",
                                       template_.wide() + L"/temp_out/work.txt"}));
}

TEST_F(HostileTemplate, TheChosenPhotosAndTheAlbumSourcesAreReadable) {
  outside_.Write("photo.jpg", "jpeg bytes");
  outside_.Write("album/inside.txt", "in album");
  outside_.Write("other.txt", "secret");
  SAlbum album;
  album.rootPath = outside_.wide("album");
  // Choosing a photo opens that file and not its folder: other.txt lies beside it. Its refusal
  // discards the two texts already read, so the permitted reads need a run of their own below.
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  return LoadString(lSelectedFiles.GetAt(0), 0) + '|' + LoadString(pAlbum.cAlbumRootPath + "
                   "'/inside.txt', 0) + '|' + LoadString('" + outside_.path().string() + "/other.txt', 0);\n}\nINIT_OK;"));
  EXPECT_EQ(Run({outside_.wide("photo.jpg")}, album), L"");
  EXPECT_NE(sink_.log.find(L"refused: " + outside_.wide("other.txt")), std::wstring::npos);
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  return LoadString(lSelectedFiles.GetAt(0), 0) + '|' + LoadString(pAlbum.cAlbumRootPath + "
                   "'/inside.txt', 0);\n}\nINIT_OK;"));
  EXPECT_EQ(Run({outside_.wide("photo.jpg")}, album), L"jpeg bytes|in album");
}

TEST_F(HostileTemplate, ARunReachesOnlyItsOwnFoldersNotThoseOfTheRunBefore) {
  outside_.Write("photo.jpg", "jpeg bytes");
  outside_.Write("chosen/inside.txt", "in chosen");
  outside_.Write("album/inside.txt", "in album");
  const TempFolder earlier;
  const std::string there = outside_.path().string() + "/";
  SAlbum album;
  album.rootPath = outside_.wide("album");
  // The template is loaded once for all the runs that follow, so what a run may reach has to be
  // set anew by each run and not by a load. The script finds its path and mode in two globals that
  // the settings text defines.
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  if (!writes) return LoadString(wanted, 0);\n"
                   "  SaveString(wanted, 'made', 0);\n  return 'written';\n}\nINIT_OK;"));
  // Calls the engine directly because the output folder has to differ between the two runs of a
  // case.
  const auto run = [&](const std::vector<std::wstring>& chosen, const SAlbum& given, const TempFolder& output,
                       const std::string& file, bool writes) {
    const std::wstring settings =
        L"var wanted = '" + kp::Utf8ToWide(file) + L"'; var writes = " + (writes ? L"true" : L"false") + L";";
    return engine_.GenerateAlbum(chosen, settings, output.wide() + L"/", 65001, nullptr, FALSE, given, L"");
  };
  const struct {
    std::vector<std::wstring> chosen;  // what the first run is given besides its output folder
    SAlbum album;
    std::string file;  // what the first run reaches and the next, given none of it, may not
    bool writes;
    const wchar_t* first;
  } cases[] = {
      {{outside_.wide("chosen")}, SAlbum(), there + "chosen/inside.txt", false, L"in chosen"},
      {{outside_.wide("photo.jpg")}, SAlbum(), there + "photo.jpg", false, L"jpeg bytes"},
      {{}, album, there + "album/inside.txt", false, L"in album"},
      {{}, SAlbum(), earlier.path().string() + "/made.txt", true, L"written"},  // its output folder
  };
  for (const auto& c : cases) {
    // The first run proves that the path works when it is given; without that, the refusal below
    // could have another cause.
    EXPECT_EQ(run(c.chosen, c.album, earlier, c.file, c.writes), c.first) << kp::WideToUtf8(sink_.log);
    sink_.log.clear();
    // Same engine, script and file, but no chosen paths, a blank album and another output folder:
    // nothing of the first run's permission may remain.
    EXPECT_EQ(run({}, SAlbum(), output_, c.file, c.writes), L"") << c.file;
    EXPECT_NE(sink_.log.find(L"refused: " + kp::Utf8ToWide(c.file)), std::wstring::npos) << kp::WideToUtf8(sink_.log);
  }
}

TEST_F(HostileTemplate, AChosenPathThatCannotBeFoundIsListedAsAFolderButOpensNothing) {
  outside_.Write("other.txt", "secret");
  const std::string later = outside_.path().string() + "/later";
  // The number of folders goes to a file before the read, since the refused read ends the script
  // and its return value is lost.
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  SaveString(o + 'dirs.txt', String(lSelectedDirs.GetCount()), 0);\n"
                   "  return LoadString(wanted, 0);\n}\nINIT_OK;"));
  const auto read = [&](const std::vector<std::wstring>& chosen, const std::string& file) {
    return Run(chosen, SAlbum(), L"var wanted = '" + kp::Utf8ToWide(file) + L"';");
  };
  // The order matters: the second case needs "later" to be absent, and the third creates it after
  // that run had named it as chosen.
  const struct {
    std::vector<std::wstring> chosen;
    std::string file;
    std::string dirs;  // how many chosen paths the script's list of folders holds
  } cases[] = {
      {{L""}, outside_.path().string() + "/other.txt", "1"},  // no path at all: not the disk's root
      {{kp::Utf8ToWide(later)}, later + "/secret.txt", "1"},  // nothing there yet
      {{}, later + "/secret.txt", "0"},                       // made there after that run
  };
  for (const auto& c : cases) {
    sink_.log.clear();
    // The file now exists, so the refusal cannot come from its absence; the path chosen in the run
    // before must not have stayed open.
    if (c.chosen.empty()) outside_.Write("later/secret.txt", "made later");
    EXPECT_EQ(read(c.chosen, c.file), L"") << c.file;
    EXPECT_NE(sink_.log.find(L"refused: " + kp::Utf8ToWide(c.file)), std::wstring::npos) << kp::WideToUtf8(sink_.log);
    EXPECT_EQ(output_.Read("dirs.txt"), c.dirs) << c.file;
  }
}

TEST_F(HostileTemplate, AFolderGivenWithDotDotOpensThatFolderAndNothingAbove) {
  outside_.Write("other.txt", "secret");
  outside_.Write("album/inside.txt", "in album");
  const std::string album = outside_.path().string() + "/album";
  const std::string other = outside_.path().string() + "/other.txt";
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n  return LoadString(wanted, 0);\n}\nINIT_OK;"));
  const auto read = [&](const std::vector<std::wstring>& chosen, const std::wstring& output, const std::string& file) {
    return engine_.GenerateAlbum(chosen, L"var wanted = '" + kp::Utf8ToWide(file) + L"';", output, 65001, nullptr,
                                 FALSE, SAlbum(), L"");
  };
  const std::wstring out = output_.wide() + L"/";
  const struct {
    std::vector<std::wstring> chosen;
    std::wstring output;
    const char* inside;  // a file below the folder, readable; null when the run is given none
  } cases[] = {
      {{kp::Utf8ToWide("/.." + album)}, out, "/album/inside.txt"},  // not the disk's root
      {{kp::Utf8ToWide(outside_.path().string() + "/../" + outside_.path().filename().string() + "/album")}, out,
       "/album/inside.txt"},  // not the levels before the ".."
      {{}, L"", nullptr},      // an output folder that is no path writes nowhere
  };
  // Above the root ".." stays at the root, so "/.." before the album's path is still the album. In
  // the second case the path goes up one level and back down. Both have to open the album alone,
  // so other.txt, one level above it, is refused while inside.txt can be read.
  for (const auto& c : cases) {
    sink_.log.clear();
    EXPECT_EQ(read(c.chosen, c.output, other), L"") << kp::WideToUtf8(c.output);
    EXPECT_NE(sink_.log.find(L"refused: " + kp::Utf8ToWide(other)), std::wstring::npos) << kp::WideToUtf8(sink_.log);
    if (c.inside) {
      EXPECT_EQ(read(c.chosen, c.output, outside_.path().string() + c.inside), L"in album");
    }
  }
}

TEST_F(HostileTemplate, AHugeStringEndsTheScriptAndTheNextRunStillWorks) {
  // The string doubles with each turn, so about thirty turns would already need 2^30 characters
  // and the loop ends by itself, without a cancel.
  EXPECT_EQ(RunBody("var s = 'x'; for (;;) s = s + s; return 'never';"), L"");
  // Checks that the end was reported but not in which words.
  EXPECT_FALSE(sink_.log.empty());
  // The same engine has to load and run another script after the failure.
  EXPECT_EQ(RunBody("return 'fine';"), L"fine");
}

}  // namespace
