// SPDX-License-Identifier: GPL-3.0-or-later
// Handing a real folder's files to a plug-in: the document for each kind of item and template
// (read back by xmllint), the arguments of a recording plug-in started on a folder whose name
// holds blanks, quotes, "$()" and a line end, and the private hand-over files.
#include "klu/browser/plugins/plugin_hand_over.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/utils/burn_project.h"
#include "platform/win/errors.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Tests the hand-over piece by piece and then whole: the text of the document, the file it is
// written to, the arguments, and a program really started by RunPluginCommand. PluginHandOverTest
// opens a folder with an awkward name, and RecordingPluginTest adds a plug-in that writes down the
// arguments it receives. The started program runs on its own, so the tests wait for its record and
// find the hand-over file's path in it. Hand-over files outlive the call, and the tests remove
// those whose paths they get back.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class PluginHandOverTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("handover");
    // One name tries both paths out: quotes, "&", "<a>" and the line end need escaping in XML,
    // while the blanks and "$()" would be split or run if a shell ever saw them.
    folderPath_ = root_ / "my \"photos\" $(touch pwned) & <a>\nnext";
    fs::create_directories(folderPath_ / "d.jpg");  // a folder that looks like a photo
    for (const char* name : {"a.jpg", "b.JPG"}) {
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x6", "xc:blue", (folderPath_ / name).string()})
                    .exit_code,
                0);
    }
    kelvo::test::WriteFileBytes(folderPath_ / "c.txt", "notes");
    folder_ = KdaFolderOpenFromPathW(context_, Wide(folderPath_).c_str());
    ASSERT_NE(folder_, nullptr);
    KdaFolderForceRescan(folder_);
    folder_->QueryInterface(IID_IKdaFolder, items_.PutVoid());
    items_->CheckForEvents();
    // RunPluginCommand takes the folder's path from location_ and its files from items_, so both
    // have to describe the same folder.
    ASSERT_EQ(KluCreateShellPathFromPath(Wide(folderPath_).c_str(), location_.Put()), S_OK);
  }
  void TearDown() override {
    // Both interfaces are released before the folder they belong to is closed.
    items_.Reset();
    location_.Reset();
    KdaFolderClose(folder_);
    StartedMediaTest::TearDown();
  }
  static std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
  std::wstring Folder() const { return Wide(folderPath_); }
  // Adds to the selection without clearing it; a caller that wants this item alone deselects the
  // others first.
  void Select(const char* name) {
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath(Wide(folderPath_ / name).c_str(), path.Put()), S_OK);
    KDAITEM item = nullptr;
    ASSERT_EQ(items_->FindItem(path.Get(), &item), S_OK);
    ASSERT_EQ(items_->SelectItem(item), S_OK);
  }
  // The line the default template writes for a file of the folder.
  std::wstring DefaultLine(const char* name) const {
    return L"  <file path=\"" + XmlEscape(Wide(folderPath_ / name)) + L"\" />\r\n";
  }

  fs::path root_, folderPath_;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> items_;
  kp::ComPtr<IKluPath> location_;
};

TEST_F(PluginHandOverTest, DocumentsForEachTemplateAndSelection) {
  CKLUPlugins_MenuItem nested;
  nested.hasFileTemplate = 1;
  // An entry is matched against the end of the path, ignoring case, so this one takes b.JPG and
  // leaves a.jpg out.
  nested.extensions = {L"b.jpg"};
  CKLUPlugins_TemplateElement exif{L"exif", {{L"name", L"{NAMEEXT}"}}, L"", {}};
  // This element has both a value and a child named "never"; the child must not show up in the
  // document.
  exif.children.push_back({L"size", {}, L"{NAME} & more", {{L"never", {}, L"", {}}}});
  // Copies the element, so its child has to be added before this line.
  nested.fileTemplate.children.push_back(exif);

  // Its file template stays as constructed, which gives the single element with a path that
  // DefaultLine expects.
  CKLUPlugins_MenuItem plain;
  plain.hasFileTemplate = 1;
  plain.extensions = {L"JPG"};
  CKLUPlugins_MenuItem noTemplate = plain;
  noTemplate.hasFileTemplate = 0;
  CKLUPlugins_MenuItem noMatch = plain;
  noMatch.extensions = {L"tif"};
  CKLUPlugins_MenuItem everyFile = plain;
  everyFile.extensions.clear();

  const std::wstring open = L"<files filescount=\"";
  const std::wstring folder = L"\" path=\"" + XmlEscape(Folder()) + L"\"";
  const struct Case {
    const char* what;
    const CKLUPlugins_MenuItem& plugin;
    // Null selects nothing, and the document then covers the whole folder.
    const char* selected;
    int files;
    std::wstring expected;
  } cases[] = {
      {"no file template: the folder alone, even with a selection", noTemplate, "a.jpg", 0, open + L"0" + folder + L" />"},
      {"every file of the folder that ends in jpg, any case", plain, nullptr, 2,
       open + L"2" + folder + L">\r\n" + DefaultLine("a.jpg") + DefaultLine("b.JPG") + L"</files>"},
      {"only the selection", plain, "b.JPG", 1, open + L"1" + folder + L">\r\n" + DefaultLine("b.JPG") + L"</files>"},
      {"no extension list: every file, never a folder", everyFile, nullptr, 3,
       open + L"3" + folder + L">\r\n" + DefaultLine("a.jpg") + DefaultLine("b.JPG") + DefaultLine("c.txt") +
           L"</files>"},
      {"no file passes", noMatch, nullptr, 0, open + L"0" + folder + L">\r\n</files>"},
      {"nested elements; a value writes no children", nested, nullptr, 1,
       open + L"1" + folder + L">\r\n  <file path=\"" + XmlEscape(Wide(folderPath_ / "b.JPG")) +
           L"\">\r\n    <exif name=\"b.JPG\">\r\n      <size>b &amp; more</size>\r\n    </exif>\r\n  </file>\r\n"
           L"</files>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so a selection left by the case before would narrow this one.
    items_->DeselectAll();
    if (c.selected) Select(c.selected);
    const std::wstring document = PluginHandOverDocument(c.plugin, Folder(), items_.Get());
    EXPECT_EQ(document, c.expected);

    // An XML reader sees the folder's own path and one element per file.
    const std::wstring written = WritePluginHandOverFile(document);
    ASSERT_FALSE(written.empty());
    const std::string path = kp::WideToUtf8(written);
    EXPECT_EQ(ReadAll(path), kp::WideToUtf8(document)) << "UTF-8 without a mark or a declaration";
    // Joins the stated count, the number of elements really present and the folder path, so one
    // comparison shows that all three agree.
    const auto read = kelvo::test::RunProgram(
        "/usr/bin/xmllint", {"--xpath", "concat(/files/@filescount, '|', count(/files/*), '|', /files/@path)", path});
    ASSERT_EQ(read.exit_code, 0) << read.err;
    const std::string count = std::to_string(c.files);
    // The path must come back with its line end. An XML reader turns a bare line end in an
    // attribute into a blank, so this holds only if the line end was written as a character
    // reference.
    EXPECT_EQ(read.out, count + "|" + count + "|" + folderPath_.string() + "\n");
    fs::remove(path);
  }
}

TEST_F(PluginHandOverTest, PlaceholdersStayInsideTheirArguments) {
  CKLUPlugins_MenuItem plugin;
  plugin.executable = L"%PLUGIN_PATH%/run";
  // The folder path is used once inside quotes and once without, joined to another placeholder;
  // neither use may split into several arguments.
  plugin.parameters = L"\"%FOLDER_PATH%\" --xml=%XML_FILENAME% -n \"two words\" %APP_PATH%%FOLDER_PATH%";
  // Ends with a placeholder's own name, which has to reach the program as plain text.
  const std::wstring hostile = L"a \"b\" $(c) `d`\n%XML_FILENAME%";
  const std::vector<std::string> arguments =
      PluginArguments(plugin, {L"/p q", L"/app", hostile, L"/run/KPA1.tmp"});
  const std::string folder = kp::WideToUtf8(hostile);
  // Six arguments result. The last was one unquoted word when the parameters were split, so "/app"
  // and the whole folder path stay together despite the blanks.
  EXPECT_EQ(arguments, (std::vector<std::string>{"/p q/run", folder, "--xml=/run/KPA1.tmp", "-n", "two words",
                                                 "/app" + folder}));
}

// A plug-in that records its arguments, in a folder whose name holds blanks and quotes.
class RecordingPluginTest : public PluginHandOverTest {
 protected:
  void SetUp() override {
    PluginHandOverTest::SetUp();
    pluginFolder_ = root_ / "plug ins" / "the \"recorder\"";
    fs::create_directories(pluginFolder_);
    // The link gives the recorder a name with a blank, so the executable's path is tested as a
    // single argument too.
    fs::create_symlink(kelvo::test::TestBinDir() / "recording_plugin", pluginFolder_ / "record me");
    record_ = root_ / "argv.record";
    // The started program inherits this variable and writes its arguments to the file named here.
    setenv("KELVO_PLUGIN_RECORD", record_.c_str(), 1);
    plugins_.resize(1);
    plugins_[0].pluginFolder = Wide(pluginFolder_);
    plugins_[0].hasFileTemplate = 1;
    plugins_[0].executable = L"%PLUGIN_PATH%/record me";
    plugins_[0].parameters = L"-f \"%FOLDER_PATH%\" %XML_FILENAME%";
  }
  void TearDown() override {
    // The environment belongs to the whole test process, so the variable is removed again for the
    // tests that follow.
    unsetenv("KELVO_PLUGIN_RECORD");
    PluginHandOverTest::TearDown();
  }
  // The arguments the plug-in was started with; empty when it did not start.
  std::vector<std::string> RunAndRecord(ShownFolder shown, const MaterializeItems& materialize = {}) {
    // An old record would end the wait at once and pass for this run's arguments.
    fs::remove(record_);
    if (!RunPluginCommand(plugins_, 0, shown, materialize)) return {};
    // Waits at most 200 times 50 ms, ten seconds. The recorder renames its finished file into
    // place, so once the record exists it is complete.
    for (int wait = 0; wait < 200 && !fs::exists(record_); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> argv;
    std::istringstream recorded(ReadAll(record_));
    // Each argument ends with a zero byte, so an empty argument is kept and no extra one appears
    // at the end: "-f", zero, "x", zero gives two entries. Without a record the list stays empty.
    for (std::string argument; std::getline(recorded, argument, '\0');) argv.push_back(argument);
    return argv;
  }

  fs::path pluginFolder_, record_;
  CKLUPlugins_MenuItemArray plugins_;
};

TEST_F(RecordingPluginTest, StartsThePluginWithItsArgumentsAndAPrivateFile) {
  std::vector<std::string> handOvers;
  for (int run = 0; run < 2; ++run) {
    const std::vector<std::string> argv = RunAndRecord({location_.Get(), items_.Get()});
    ASSERT_EQ(argv.size(), 4u) << "the plug-in did not start";
    EXPECT_EQ(argv[0], (pluginFolder_ / "record me").string());
    EXPECT_EQ(argv[1], "-f");
    EXPECT_EQ(argv[2], folderPath_.string()) << "the folder's name arrives as one argument, unchanged";
    handOvers.push_back(argv[3]);

    const fs::path file = argv[3];
    // When there is no private folder, "none" makes the comparison fail instead of throwing.
    EXPECT_EQ(file.parent_path().string(), kp::PrivateRuntimeFolder().value_or("none"));
    EXPECT_EQ(file.filename().string().rfind("KPA", 0), 0u);
    EXPECT_EQ(file.extension(), ".tmp");
    struct stat info{};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits, leaving 0600: only the owner may read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The selection hasn't changed since the start, so building the document again gives the same
    // text.
    EXPECT_EQ(ReadAll(file), kp::WideToUtf8(PluginHandOverDocument(plugins_[0], Folder(), items_.Get())));
  }
  EXPECT_NE(handOvers[0], handOvers[1]) << "each hand-over has its own file";
  for (const std::string& file : handOvers) fs::remove(file);
}

TEST_F(RecordingPluginTest, MaterialisedItemsComeFromTheFolderShownThen) {
  const fs::path disk = root_ / "materialised";
  fs::create_directories(disk);
  // The file gets a name the first folder lacks, so the document shows which folder it was built
  // from.
  fs::copy_file(folderPath_ / "a.jpg", disk / "z.jpg");
  IUnknown* diskFolder = KdaFolderOpenFromPathW(context_, Wide(disk).c_str());
  ASSERT_NE(diskFolder, nullptr);
  KdaFolderForceRescan(diskFolder);
  kp::ComPtr<IKdaFolder> diskItems;
  diskFolder->QueryInterface(IID_IKdaFolder, diskItems.PutVoid());
  diskItems->CheckForEvents();
  kp::ComPtr<IKluPath> diskLocation;
  ASSERT_EQ(KluCreateShellPathFromPath(Wide(disk).c_str(), diskLocation.Put()), S_OK);

  // The selection exists only in the first folder. The callback is told true, while the folder it
  // puts in place has nothing selected and is therefore taken whole.
  Select("b.JPG");
  std::vector<bool> asked;
  const auto toDisk = [&](bool selected, ShownFolder& shown) {
    asked.push_back(selected);
    // The callback receives the shown folder by reference; replacing both members steers the
    // document and %FOLDER_PATH% to the new place.
    shown = {diskLocation.Get(), diskItems.Get()};
    return true;
  };
  const std::vector<std::string> argv = RunAndRecord({location_.Get(), items_.Get()}, toDisk);
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[2], disk.string());
  EXPECT_EQ(ReadAll(argv[3]), "<files filescount=\"1\" path=\"" + disk.string() + "\">\r\n  <file path=\"" +
                                  (disk / "z.jpg").string() + "\" />\r\n</files>");
  fs::remove(argv[3]);

  const auto refuse = [&](bool selected, ShownFolder&) {
    asked.push_back(selected);
    return false;
  };
  EXPECT_TRUE(RunAndRecord({location_.Get(), items_.Get()}, refuse).empty()) << "a refusal starts nothing";
  plugins_[0].hasFileTemplate = 0;
  // The same refusing callback is passed, but without a file template it isn't called, so the
  // program starts.
  const std::vector<std::string> folderOnly = RunAndRecord({location_.Get(), items_.Get()}, refuse);
  ASSERT_EQ(folderOnly.size(), 4u) << "an item without file template materialises nothing";
  fs::remove(folderOnly[3]);
  // Two entries for three runs: the first callback and the refusal, both told of a selection, and
  // none for the last run.
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));

  diskItems.Reset();
  diskLocation.Reset();
  KdaFolderClose(diskFolder);
}

TEST_F(PluginHandOverTest, RefusalsStartNothing) {
  CKLUPlugins_MenuItemArray plugins(1);
  plugins[0].executable = Wide(root_ / "no such program");
  EXPECT_FALSE(RunPluginCommand(plugins, 0, {nullptr, items_.Get()})) << "no folder open";
  // Cleared so that an error left by an earlier call can't satisfy the check below.
  SetLastError(0);
  // The list holds one plug-in, so position 1 is the first one beyond it.
  EXPECT_FALSE(RunPluginCommand(plugins, 1, {location_.Get(), items_.Get()}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_INVALIDARG));
  // Unlike the two refusals above, this run passes every check and fails only when the process is
  // to be started.
  EXPECT_FALSE(RunPluginCommand(plugins, 0, {location_.Get(), items_.Get()})) << "a program that cannot start";
}

}  // namespace
