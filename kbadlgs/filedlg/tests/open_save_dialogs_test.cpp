// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs on the headless host, driven through their controls: the rows they
// offer, the row and folder remembered below the caller's key, several files, and the
// extension rules of proposed and typed names.
#include "kbadlgs/open_save_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "kba/registry.h"
#include "kbadlgs/filedlg/file_filters.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// What the dialog showed when it came up.
struct Shown {
  // The folder and name come from the dialog's fields, first_type is the top entry of the type
  // list, type the selected entry and types the number of entries.
  std::wstring folder;
  std::wstring name;
  std::wstring first_type;
  std::wstring type;
  int types = 0;
};

// A timer callback takes no data of the caller's, so the steps wait here between Run, which sets
// them, and RunSteps, which calls them.
std::function<void(HWND)>& Steps() {
  static std::function<void(HWND)> steps;
  return steps;
}

// Runs the steps once inside the dialog's own loop, from a thread timer, on the active window.
void RunSteps(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = GetActiveWindow();
  // Until a window with a file name field is active the timer is left running, and the next tick
  // tries again.
  if (!dialog || !GetDlgItem(dialog, kFileNameId)) return;
  // The timer is stopped before the steps run, so a tick that arrives while they handle messages
  // cannot start them a second time.
  KillTimer(nullptr, timer);
  Steps()(dialog);
  // Steps that leave the dialog open end in a click on Cancel; otherwise the modal call would not
  // return and the test would hang.
  if (IsWindow(dialog) && IsWindowVisible(dialog)) SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
}

std::wstring ComboText(HWND combo, int item) {
  wchar_t text[1024] = {};
  // CB_GETLBTEXT is given no buffer size, so the length is asked first. The row of every supported
  // format can be long.
  if (SendMessageW(combo, CB_GETLBTEXTLEN, item, 0) >= 1024) return L"(too long)";
  SendMessageW(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
  return text;
}

Shown Look(HWND dialog) {
  const HWND types = GetDlgItem(dialog, kFileTypeId);
  const int current = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
  return {TextOf(GetDlgItem(dialog, kFolderFieldId)), TextOf(GetDlgItem(dialog, kFileNameId)), ComboText(types, 0),
          ComboText(types, current), static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0))};
}

// Each item's state is written, not only the named ones, so a selection the dialog made itself is
// cleared. The order of the names has no effect, and a name missing from the list is ignored
// without a failure.
void SelectFiles(HWND dialog, const std::vector<std::wstring>& names) {
  const HWND list = GetDlgItem(dialog, kFileListId);
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    LVITEMW cell{};
    cell.pszText = text;
    cell.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    for (const std::wstring& name : names) {
      if (name == text) state.state = state.stateMask;
    }
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
  }
}

// Rows count from 1 and the combo box from 0. CB_SETCURSEL sends no notification, so CBN_SELCHANGE
// is sent by hand for the dialog to learn of the new type.
void ChooseType(HWND dialog, int row) {
  SendDlgItemMessageW(dialog, kFileTypeId, CB_SETCURSEL, row - 1, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeId, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, kFileTypeId)));
}

void ClickOk(HWND dialog) {
  SetFocus(GetDlgItem(dialog, kFileNameId));
  SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
}

class OpenSaveDialogs : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();  // as the program does first: the format lists
    // The tests work below a registry root of their own, and the key is deleted first so that
    // values left by an interrupted run do not hide the defaults.
    KbaSetRegRoot("Software\\Kelvo\\OpenSaveDialogsTest");
    KbaDeleteRegKeyW(nullptr, key_.c_str());
    // "forest (1).png" occupies the first numbered name, which pushes the proposal for
    // "forest.png" on to "forest (2).png". The long name serves the test of buffers that are too
    // short.
    for (const char* name : {"beach.jpg", "forest.png", "a-rather-long-name-of-a-photo.jpg", "notes.txt",
                             "forest (1).png"}) {
      std::ofstream(photos_ / name) << "photo";
    }
    // Albums is the remembered folder of the save cases, distinct from the folder of the given
    // paths, so the shown folder tells which of the two was used.
    fs::create_directory(photos_ / "Albums");
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, key_.c_str());
    Steps() = nullptr;
    KbaDone();
  }
  // Runs a dialog whose steps look at it first and then choose (or leave it, cancelling).
  template <typename Dialog>
  int Run(Dialog dialog, UINT flags, std::vector<wchar_t>& buffer, std::function<void(HWND)> steps,
          const wchar_t* filter = nullptr) {
    // The dialog is recorded before the steps touch it, so shown_ holds what it proposed and not
    // what the test typed.
    Steps() = [this, steps](HWND window) {
      shown_ = Look(window);
      steps(window);
    };
    // The timer has to be set first, because the dialog call returns only after the dialog has
    // closed. Use Run only where a dialog appears: without one the timer would stay alive and
    // could fire in a later dialog.
    SetTimer(nullptr, 0, 10, RunSteps);
    return dialog(flags, key_.c_str(), nullptr, filter, buffer.data(), static_cast<int>(buffer.size()));
  }
  // The answer -1 means that no row was stored, as "(none)" does for the folder below.
  int Remembered(const wchar_t* name) { return KbaLoadRegIntW(key_.c_str(), name, -1, 0, 0, 0); }
  std::wstring InitPath() {
    wchar_t* text = KbaLoadRegStringW(key_.c_str(), L"InitPath", L"(none)", 0);
    std::wstring value = text;
    KbaFreeLoadedStringW(text);
    return value;
  }

  // Members are built before SetUp runs, so the headless host is in place before any window
  // exists, and cwd_ holds the folder from before the first dialog.
  kp::ui::null_host::Scope host_;
  const std::wstring key_ = L"OpenSaveDlgs\\Test";
  const fs::path photos_ = kelvo::test::MakeTempDir("open-save");
  const fs::path cwd_ = fs::current_path();
  Shown shown_;
};

TEST_F(OpenSaveDialogs, OpenOffersEverySupportedFormatFirstAndRemembersTheRowAndFolder) {
  const std::wstring rows = BuildOpenRows(ReadableFormats(OSD_RASTER_FORMATS));
  // The lookup runs on the rows without the one of every format, which the dialog puts first;
  // hence one more.
  const int png_row = FindFilterRowByExtension(rows, L"x.png", 0) + 1;  // after the row of every format
  KbaSaveRegIntW(key_.c_str(), L"OpenFilter", png_row, 0);
  // The remembered folder is a symbolic link, not a mount point: the dialog starts in it as it stands.
  const fs::path photos = photos_.parent_path() / (photos_.filename().string() + "-link");
  fs::create_directory_symlink(photos_, photos);
  KbaSaveRegStringW(key_.c_str(), L"InitPath", (Wide(photos) + L"/").c_str(), 0);
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  // Leftover text that must have no effect, since OSD_KEEP_BUFFER is not given.
  buffer[0] = L'x';
  const int answer = Run(OsdDoOpenDialogW, OSD_RASTER_FORMATS, buffer, [](HWND dialog) {
    SelectFiles(dialog, {L"forest.png"});
    ClickOk(dialog);
  });
  // The link is removed before the first ASSERT, which would leave the test early on failure.
  // Removing a symbolic link does not touch the folder it points to.
  fs::remove(photos);
  ASSERT_EQ(answer, IDOK);
  EXPECT_EQ(shown_.folder, Wide(photos));
  EXPECT_EQ(shown_.first_type, L"All supported formats");
  // Each row has two bars, so half the bars is the number of rows; one more is the row of every
  // format.
  EXPECT_EQ(shown_.types, std::count(rows.begin(), rows.end(), L'|') / 2 + 1);
  EXPECT_NE(shown_.type.find(L"PNG"), std::wstring::npos) << kp::WideToUtf8(shown_.type);
  EXPECT_EQ(std::wstring(buffer.data()), Wide(photos / "forest.png"));
  EXPECT_EQ(Remembered(L"OpenFilter"), png_row);
  EXPECT_EQ(InitPath(), Wide(photos) + L"/");
  EXPECT_EQ(fs::current_path(), cwd_) << "the current folder is kept";
}

TEST_F(OpenSaveDialogs, CancellingChangesNothingAndNoBufferShowsNoDialog) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  buffer[0] = L'x';
  // The steps are empty, so RunSteps itself clicks Cancel. The single Text row and the row of
  // every format make the two types expected below.
  EXPECT_EQ(Run(OsdDoOpenDialogW, 0, buffer, [](HWND) {}, L"Text|*.txt|"), IDCANCEL);
  EXPECT_EQ(shown_.first_type, L"All supported formats");
  EXPECT_EQ(shown_.types, 2);
  EXPECT_EQ(buffer[0], L'\0') << "cleared without OSD_KEEP_BUFFER";
  EXPECT_EQ(Remembered(L"OpenFilter"), -1);
  EXPECT_EQ(InitPath(), L"(none)");
  // The open dialog needs a length above 2 and the save dialog one above 0. Both refuse before
  // they write to the buffer, so the "x" is still there at the end. These calls bypass Run because
  // no dialog comes up to use its timer.
  wchar_t small[2] = {L'x', 0};
  EXPECT_EQ(OsdDoOpenDialogW(0, key_.c_str(), nullptr, nullptr, small, 2), IDCANCEL);
  EXPECT_EQ(OsdDoOpenDialogW(0, key_.c_str(), nullptr, nullptr, nullptr, MAX_PATH), IDCANCEL);
  EXPECT_EQ(OsdDoSaveDialogW(0, key_.c_str(), nullptr, nullptr, small, 0), IDCANCEL);
  EXPECT_EQ(small[0], L'x');
}

TEST_F(OpenSaveDialogs, SeveralFilesComeBackAsFullPathsAsFarAsTheyFit) {
  const std::wstring beach = Wide(photos_ / "beach.jpg");
  const std::wstring long_one = Wide(photos_ / "a-rather-long-name-of-a-photo.jpg");
  // Let b and l be the lengths of the short and the long path. A path takes its length plus one,
  // and one character is kept for the end. With b + l + 2 the long path uses l + 1, and adding b +
  // 1 exceeds the limit of b + l + 1. With b + 2 the limit is b + 1: the long path is skipped and
  // the short one fits exactly.
  const struct Case {
    size_t length;
    std::vector<std::wstring> paths;
  } cases[] = {
      {MAX_PATH, {long_one, beach}},                      // in the order the dialog lists them
      {beach.size() + long_one.size() + 2, {long_one}},  // no room left for the closing empty path
      {beach.size() + 2, {beach}},                        // the longer one is skipped, a later one tried
  };
  KbaSaveRegStringW(key_.c_str(), L"InitPath", (Wide(photos_) + L"/").c_str(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The buffer is filled with "x" so that the walk below finds its end only if the dialog really
    // wrote the closing zeros.
    std::vector<wchar_t> buffer(c.length, L'x');
    ASSERT_EQ(Run(OsdDoOpenDialogW, OSD_MULTIPLE_SELECTION, buffer,
                  [](HWND dialog) {
                    SelectFiles(dialog, {L"beach.jpg", L"a-rather-long-name-of-a-photo.jpg"});
                    ClickOk(dialog);
                  },
                  L"Photos|*.jpg|"),
              IDOK);
    std::vector<std::wstring> paths;
    // Each step passes one path and its zero; an empty path ends the walk.
    for (const wchar_t* at = buffer.data(); *at; at += std::wcslen(at) + 1) paths.push_back(at);
    EXPECT_EQ(paths, c.paths);
    // The folder is taken from the dialog's own path and not from the buffer, so it is remembered
    // even when a path was left out.
    EXPECT_EQ(InitPath(), Wide(photos_) + L"/");
  }
}

TEST_F(OpenSaveDialogs, SaveProposesTheNameWithItsRowAndGivesTypedNamesTheChosenRowsExtension) {
  const std::wstring rows = BuildSaveRows(WritableFormats(OSD_RASTER_FORMATS));
  const int tiff_row = FindFilterRowByExtension(rows, L"x.tif", 0);
  const int png_row = FindFilterRowByExtension(rows, L"x.png", 0);
  // A fallback of 0 would mean no such row, and in the cases 0 stands for choosing none, so both
  // rows must exist before they are used.
  ASSERT_GT(tiff_row, 0);
  ASSERT_GT(png_row, 0);
  // "notes.xyz" is proposed as "notes" because no row offers its extension, and the PNG row then
  // adds ".png". The typed "picture.jpg" keeps its own extension although the PNG row is chosen.
  // Without OSD_KEEP_BUFFER the given path is cleared, so the name is empty and the folder is the
  // remembered one.
  const struct Case {
    UINT flags;
    std::wstring given;
    std::wstring typed;  // empty: the proposed name is taken
    int row;             // chosen in the dialog; 0: as proposed
    std::wstring folder_shown;
    std::wstring name_shown;
    std::wstring chosen;
    const wchar_t* filter = nullptr;  // null: the rows of the flags
  } cases[] = {
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER, Wide(photos_ / "photo.TIF"), L"", 0, Wide(photos_), L"photo.TIF",
       Wide(photos_ / "photo.TIF")},
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER, Wide(photos_ / "notes.xyz"), L"", png_row, Wide(photos_), L"notes",
       Wide(photos_ / "notes.png")},
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER, Wide(photos_ / "photo.tif"), L"result", png_row, Wide(photos_), L"photo.tif",
       Wide(photos_ / "result.png")},
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER, Wide(photos_ / "photo.tif"), L"picture.jpg", png_row, Wide(photos_),
       L"photo.tif", Wide(photos_ / "picture.jpg")},
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER | OSD_SAVE_IN_INIT_PATH, Wide(photos_ / "photo.tif"), L"", 0,
       Wide(photos_ / "Albums"), L"photo.tif", Wide(photos_ / "Albums" / "photo.tif")},
      {OSD_RASTER_FORMATS, Wide(photos_ / "photo.tif"), L"cleared", png_row, Wide(photos_ / "Albums"), L"",
       Wide(photos_ / "Albums" / "cleared.png")},
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER | OSD_SAVE_PREFER_INIT_PATH, Wide(photos_ / "photo.tif"), L"", 0,
       Wide(photos_ / "Albums"), L"photo.tif", Wide(photos_ / "Albums" / "photo.tif")},
      {OSD_KEEP_BUFFER, Wide(photos_ / "photo.tif"), L"plain", 1, Wide(photos_), L"photo", Wide(photos_ / "plain"),
       L"Everything|*.*|"},  // a row without a real extension adds none
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER | OSD_PROPOSE_NEW_NAME, Wide(photos_ / "forest.png"), L"", 0, Wide(photos_),
       L"forest (2).png", Wide(photos_ / "forest (2).png")},
      {OSD_RASTER_FORMATS | OSD_KEEP_BUFFER | OSD_PROPOSE_NEW_NAME, Wide(photos_ / "photo.tif"), L"", 0, Wide(photos_),
       L"photo.tif", Wide(photos_ / "photo.tif")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.given + L" " + c.typed));
    // Each accepted save stores its own folder, so Albums is set again for every case. The
    // remembered row is not reset: a case either chooses a row or gets it from the extension of
    // the given name.
    KbaSaveRegStringW(key_.c_str(), L"InitPath", (Wide(photos_ / "Albums") + L"/").c_str(), 0);
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    c.given.copy(buffer.data(), c.given.size());
    ASSERT_EQ(Run(OsdDoSaveDialogW, c.flags, buffer,
                  [&](HWND dialog) {
                    // The type is chosen before the name is typed, so the typed text is what
                    // stands in the field when OK is clicked.
                    if (c.row) ChooseType(dialog, c.row);
                    if (!c.typed.empty()) SetDlgItemTextW(dialog, kFileNameId, c.typed.c_str());
                    ClickOk(dialog);
                  },
                  c.filter),
              IDOK);
    EXPECT_EQ(shown_.folder, c.folder_shown);
    // The names expected with an extension need a shell setting that shows extensions; with
    // extensions hidden the dialog would be given "photo" for "photo.tif".
    EXPECT_EQ(shown_.name, c.name_shown);
    // The given extension is in capitals, so this also shows that the row is found without regard
    // to case.
    if (c.given.ends_with(L"photo.TIF")) {
      EXPECT_NE(shown_.type.find(L"TIF"), std::wstring::npos) << "the row of the name's extension";
    }
    EXPECT_EQ(std::wstring(buffer.data()), c.chosen);
    // When no row was chosen, the stored one must be the row the chosen path's extension leads to,
    // for instance the PNG row for "forest (2).png".
    EXPECT_EQ(Remembered(L"SaveFilter"), c.row ? c.row : FindFilterRowByExtension(c.filter ? c.filter : rows, c.chosen.c_str(), 7));
    EXPECT_EQ(InitPath(), Wide(fs::path(kp::WideToUtf8(c.chosen)).parent_path()) + L"/");
  }
}

}  // namespace
