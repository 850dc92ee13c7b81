// SPDX-License-Identifier: GPL-3.0-or-later
// The file list generator on the headless host over a real folder of real photos: the lines
// of each scope and folder setting against find, the encoding read back by iconv, the XHTML
// table validated by xmllint against the XHTML DTD and loaded by headless Chromium, names
// holding markup characters kept as text, a cancelled run, an output that cannot be used or
// is taken, and the output path following the form.
#include "klu/dialogs/file_list/file_list_dialog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/registry.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr wchar_t kKey[] = L"Dialogs\\GenerateFileList";

std::string Shell(const std::string& command, int* status = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int code = pclose(pipe);
  if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The lines of a text, each without its line end, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class FileListDialog : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoFileListDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    dir_ = kelvo::test::MakeTempDir("file-list");
    root_ = dir_ / "photos";
    fs::create_directories(root_ / "sub");
    // Names with the characters markup reserves: they must reach the page as text.
    Photo("a & b.jpg", "40x30");
    Photo("c<d>.jpg", "64x48");
    Photo("e\"f.png", "20x10");
    // Beyond the basic plane: two UTF-16 units.
    Photo("sun \U0001F305.jpg", "8x8");
    Photo("sub/g.jpg", "16x16");
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    KdaFolderForceRescan(folder_);
    ASSERT_EQ(folder_->QueryInterface(IID_IKdaFolder, object_.PutVoid()), S_OK);
    object_->CheckForEvents();
  }
  void TearDown() override {
    object_ = nullptr;
    KdaFolderClose(folder_);
    StartedMedia::TearDown();
  }
  void Photo(const std::string& name, const std::string& size) {
    int status = -1;
    Shell("convert -size " + size + " gradient:red-blue " + Quoted(root_ / name), &status);
    ASSERT_EQ(status, 0) << name;
  }
  void Select(const std::string& name) {
    for (KDAITEM node = KdaFolderGetNextItem(folder_, nullptr); node; node = KdaFolderGetNextItem(folder_, node)) {
      kp::ComPtr<IKdaItem> item;
      wchar_t path[MAX_PATH] = {};
      ASSERT_EQ(object_->GetItem(node, item.Put(), 0), S_OK);
      item->GetFilePath(path, MAX_PATH);
      if (fs::path(kp::WideToUtf8(path)).filename() == name) object_->SelectItem(node);
    }
  }
  // Runs the dialog with the stored settings and the template, writing into `list`; the
  // dialog's answer.
  INT_PTR Generate(const std::wstring& lineTemplate, const fs::path& list, bool cancelDuringRun = false) {
    KbaSaveRegIntW(kKey, L"UseFile", 1, 0);
    KbaSaveRegStringW(kKey, L"LastFilePath", kp::Utf8ToWide(list.string()).c_str(), 0);
    CGenFileListDlg dialog(folder_, context_, nullptr);
    null_host::WhenIdle([&lineTemplate, cancelDuringRun] {
      const HWND window = ::GetActiveWindow();
      // Waiting while the list is written: the run answers it between entries.
      if (cancelDuringRun) ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
      // As typed: the edit's text with no entry of the list selected.
      ::SendDlgItemMessageW(window, CGenFileListDlg::kTemplateId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      ::SetDlgItemTextW(window, CGenFileListDlg::kTemplateId, lineTemplate.c_str());
      ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    });
    return dialog.DoModal();
  }
  // The list read back through iconv from UTF-16LE.
  static std::string Decoded(const fs::path& list) {
    int status = -1;
    const std::string text = Shell("iconv -f UTF-16LE -t UTF-8 " + Quoted(list), &status);
    EXPECT_EQ(status, 0) << list;
    return text;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path dir_, root_;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> object_;
};

TEST_F(FileListDialog, EachScopeAndFolderSettingListsWhatFindFinds) {
  Select("c<d>.jpg");
  const std::string root = Quoted(root_);
  const struct Case {
    const char* what;
    int from, folderNames;
    const wchar_t* lineTemplate;
    std::string find;  // the expected lines
  } cases[] = {
      {"the selected file", 0, 0, L"{NAME#S:\".\"}{EXT}", "printf 'c<d>.jpg\\n'"},
      {"the folder's files", 1, 0, L"{NAME#S:\".\"}{EXT}", "find " + root + " -maxdepth 1 -type f -printf '%f\\n'"},
      {"with the sub-folders' files and each folder's name", 2, 1, L"{PATH}{NAME#S:\".\"}{EXT}",
       "find " + root + " -type f; find " + root + " -type d -printf '*** %f\\n'"},
      {"with each folder's path", 2, 2, L"{NAME#S:\".\"}{EXT}",
       "find " + root + " -type f -printf '%f\\n'; find " + root + " -type d -printf '*** %p\\n'"},
      {"only the folders, the count of files 0", 2, 3, L"{IC}", "find " + root + " -type d"},
      {"numbered files", 1, 0, L"{II}/{IC}", "printf '1/4\\n2/4\\n3/4\\n4/4\\n'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KbaSaveRegIntW(kKey, L"From", c.from, 0);
    KbaSaveRegIntW(kKey, L"FolderNames", c.folderNames, 0);
    const fs::path list = dir_ / "list.txt";
    fs::remove(list);
    ASSERT_EQ(Generate(c.lineTemplate, list), IDOK);
    const std::string bytes = kelvo::test::ReadFileBytes(list);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE") << "no byte order mark unless asked";
    EXPECT_EQ(SortedLines(Decoded(list)), SortedLines(Shell(c.find)));
  }
}

TEST_F(FileListDialog, TheXhtmlTableIsValidAndKeepsMarkupCharactersAsText) {
  KbaSaveRegIntW(kKey, L"From", 1, 0);
  KbaSaveRegIntW(kKey, L"HTML", 1, 0);
  KbaSaveRegIntW(kKey, L"InsertUTFBOM", 1, 0);
  const fs::path list = dir_ / "list.html";
  ASSERT_EQ(Generate(L"{NAME#S:\".\"}{EXT}{TAB}{W#S:\" x \"}{H}{TAB}{BPP}{TAB}{FS}", list), IDOK);
  EXPECT_EQ(kelvo::test::ReadFileBytes(list).substr(0, 2), "\xFF\xFE");

  int status = -1;
  const std::string complaints = Shell("xmllint --noout --valid --nonet " + Quoted(list) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << complaints;

  const std::string text = Decoded(list);
  EXPECT_NE(text.find("<td>a &amp; b.jpg</td>"), std::string::npos) << text;
  EXPECT_NE(text.find("<td>c&lt;d&gt;.jpg</td>"), std::string::npos) << text;
  EXPECT_NE(text.find("<td>e&quot;f.png</td>"), std::string::npos) << text;

  // The page as a browser reads it: one row of four cells a photo, the names as text.
  const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
  const std::string dom =
      Shell("chromium --headless --disable-gpu" + sandbox + " --dump-dom 'file://" + list.string() + "' 2>/dev/null");
  size_t rows = 0, cells = 0;
  for (size_t at = dom.find("<tr>"); at != std::string::npos; at = dom.find("<tr>", at + 1)) ++rows;
  for (size_t at = dom.find("<td>"); at != std::string::npos; at = dom.find("<td>", at + 1)) ++cells;
  EXPECT_EQ(rows, 4u) << dom;
  EXPECT_EQ(cells, 16u) << dom;
  EXPECT_NE(dom.find("<td>40 x 30</td>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("c&lt;d&gt;.jpg"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td>sun \U0001F305.jpg</td>"), std::string::npos) << dom;
}

TEST_F(FileListDialog, CancelDuringTheRunLeavesNoPartialList) {
  KbaSaveRegIntW(kKey, L"From", 2, 0);
  const fs::path list = dir_ / "list.txt";
  EXPECT_EQ(Generate(L"{NAME}", list, true), IDOK);
  EXPECT_FALSE(fs::exists(list));
}

TEST_F(FileListDialog, AnOutputThatCannotBeUsedKeepsTheDialogOpenUntilCancel) {
  KbaSaveRegIntW(kKey, L"From", 1, 0);
  KbaSaveRegIntW(kKey, L"UseFile", 1, 0);
  const fs::path existing = dir_ / "taken.txt";
  kelvo::test::WriteFileBytes(existing, "keep");
  const struct Case {
    const char* what;
    std::string path;
    std::vector<int> answers;  // to the boxes that come, in order
    const wchar_t* told;       // a part of the first box's text
    INT_PTR result;
  } cases[] = {
      {"a path that cannot be resolved", "badname.txt", {IDOK}, L"cannot be written", IDCANCEL},
      {"an existing file kept", existing.string(), {IDNO}, L"exists already", IDCANCEL},
      {"an existing file replaced", existing.string(), {IDYES}, L"exists already", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KbaSaveRegStringW(kKey, L"LastFilePath", kp::Utf8ToWide(c.path).c_str(), 0);
    CGenFileListDlg dialog(folder_, context_, nullptr);
    std::wstring told;
    std::vector<std::function<void()>> steps{[] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); }};
    for (const int answer : c.answers) {
      steps.push_back([&told, answer] {
        if (told.empty()) told = ActiveMessage();
        ClickInActive(answer);
      });
    }
    // The dialog still open: Cancel closes it (a replaced file ended it already).
    if (c.result == IDCANCEL) steps.push_back([] { ClickInActive(IDCANCEL); });
    Steps(steps);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_NE(told.find(c.told), std::wstring::npos) << kp::WideToUtf8(told);
  }
  EXPECT_NE(kelvo::test::ReadFileBytes(existing), "keep") << "replaced by the list";
}

TEST_F(FileListDialog, TheOutputPathFollowsTheForm) {
  const struct Case {
    const wchar_t* path;
    bool html;
    const wchar_t* expected;
  } cases[] = {
      {L"/x/list.txt", true, L"/x/list.html"},
      {L"/x/list", true, L"/x/list.html"},
      {L"/x/list.HTML", true, L"/x/list.HTML"},
      {L"/x/list.htm", true, L"/x/list.htm"},
      {L"/my.dir/list", true, L"/my.html"},
      {L"/x/list.html", false, L"/x/list.txt"},
      {L"/x/list.TXT", false, L"/x/list.TXT"},
      {L"list", false, L"list.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CGenFileListDlg::PathForForm(c.path, c.html), c.expected) << kp::WideToUtf8(c.path);
  }
}

// The browse and field buttons show their pictures: a button the template does not make owner
// drawn paints its caption instead, cut to the button's width.
TEST_F(FileListDialog, TheBrowseAndFieldButtonsDrawTheirPictures) {
  CGenFileListDlg dialog(folder_, context_, nullptr);
  std::vector<LONG> types;
  null_host::WhenIdle([&types] {
    const HWND window = ::GetActiveWindow();
    for (const int id : {CGenFileListDlg::kBrowseId, CGenFileListDlg::kInsertTokenId})
      types.push_back(::GetWindowLongW(::GetDlgItem(window, id), GWL_STYLE) & BS_TYPEMASK);
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(types, (std::vector<LONG>{BS_OWNERDRAW, BS_OWNERDRAW}));
}

}  // namespace
