// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/file_dialog.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

using namespace dialog_test;
namespace fs = std::filesystem;

// Runs the open and save dialogs against a folder built on disk and checks what they show and
// return. The dialog call blocks, so each test first hands its steps to OnFirstIdle; they run from
// the owner's WM_ENTERIDLE inside that call, work the controls and copy what they see into the
// test's locals, and the expectations follow once the call has returned. The done_ flag limits the
// steps to one run, so a test that opens several dialogs resets it before each. The folder is made
// anew for each test and removed with the fixture.
constexpr wchar_t kFilter[] = L"Images\0*.jpg;*.png\0Text\0*.txt\0All files\0*\0";

// A folder the test makes: photos with odd names, a name that is not UTF-8, a hidden file, a
// text file, a subfolder, links to a file and to the folder, and a folder nobody may read.
class Photos {
 public:
  Photos() {
    char pattern[] = "/tmp/photos-XXXXXX";
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp ? tmp : "/tmp") + "/photos-XXXXXX";
    // mkdtemp replaces the X characters in place, so base holds the real path once the call
    // succeeds. If the folder cannot be made under TMPDIR, the second template puts it in /tmp.
    root_ = mkdtemp(base.data()) ? base : std::string(mkdtemp(pattern));
    for (const char* name : {"beach.jpg", "Forest.PNG", "notes.txt", ".hidden.jpg", "odd name \xc3\xbc (1).jpg",
                             "IMG_10.jpg", "IMG_9.jpg",
                             "bad\xff.jpg", "Albums/summer.jpg", "Albums/winter.png"}) {
      Write(name);
    }
    // A relative target is resolved from the folder that holds the link, so it names the beach.jpg
    // beside it whatever the current directory is.
    fs::create_symlink("beach.jpg", root_ + "/link.jpg");
    fs::create_directory_symlink("Albums", root_ + "/to-albums");
    fs::create_directory(root_ + "/locked");
    ::chmod((root_ + "/locked").c_str(), 0);
  }
  // The locked folder gets its rights back first, because remove_all has to read a folder before
  // it can delete it.
  ~Photos() {
    ::chmod((root_ + "/locked").c_str(), 0700);
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // The folder above the photos, where the Up button should lead: for /tmp/photos-abc it gives
  // /tmp, while Path() gives /tmp/photos-abc.
  std::wstring Folder() const { return kp::Utf8ToWide(fs::path(root_).parent_path().string()); }
  std::wstring Path(const std::string& name = "") const { return kp::Utf8ToWide(name.empty() ? root_ : root_ + "/" + name); }

 private:
  void Write(const std::string& name) {
    // Makes the subfolder on the way, so Albums comes into being with Albums/summer.jpg.
    fs::create_directories(fs::path(root_ + "/" + name).parent_path());
    std::FILE* file = std::fopen((root_ + "/" + name).c_str(), "w");
    // These five characters are the whole file; the size column is expected to read "5 bytes"
    // because of them.
    std::fputs("photo", file);
    std::fclose(file);
  }
  std::string root_;
};

// Takes away the rights that let root read any folder, for the calling thread, so that a
// folder without read permission is unreadable for the test as for a user.
class WithoutReadOverride {
 public:
  WithoutReadOverride() {
    // Version 3 spreads the capability bits over two 32-bit structures, hence the arrays of two.
    // Both rights dropped here have numbers below 32, so only the first element changes.
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // Only the effective set shrinks. The permitted set keeps both rights, which is what lets the
    // destructor raise them again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, reduced);
  }
  ~WithoutReadOverride() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

std::wstring ListText(HWND list, int item, int column = 0) {
  wchar_t text[512] = {};
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = text;
  cell.cchTextMax = 512;
  // The row travels in wParam and the column in iSubItem. In the details view column 0 is the
  // name, 1 the size and 2 the type.
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
  return text;
}

// Returns the first column in display order, so comparing the result checks the sorting as well as
// the content.
std::vector<std::wstring> Listed(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kFileListId);
  std::vector<std::wstring> names;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) names.push_back(ListText(list, i));
  return names;
}

// Gives the row of an exact, case-sensitive match, or -1. SelectItems needs names that are listed,
// because LVM_SETITEMSTATE takes -1 to mean every item.
int ItemNamed(HWND dialog, const std::wstring& name) {
  const std::vector<std::wstring> names = Listed(dialog);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

void SelectItems(HWND dialog, const std::vector<std::wstring>& names) {
  const HWND list = GetDlgItem(dialog, kFileListId);
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  // With the mask set and the state zero, this clears the selection of all rows; otherwise earlier
  // picks would stay selected beside the new ones.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  for (const std::wstring& name : names) {
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Each name adds to the selection, and the focus ends on the last one.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(ItemNamed(dialog, name)), reinterpret_cast<LPARAM>(&state));
  }
}

// Returns only after the dialog has handled the click. Where the click may bring up a message box,
// ClickAnswering is the one to use, since this call would wait for an answer nobody gives.
void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

void TypeName(HWND dialog, const std::wstring& name) {
  SetDlgItemTextW(dialog, kFileNameId, name.c_str());
  SetFocus(GetDlgItem(dialog, kFileNameId));
}

std::wstring FolderShown(HWND dialog) { return TextOf(GetDlgItem(dialog, kFolderFieldId)); }

// Runs the dialog with the steps done at its first idle; the steps end it.
class FileDialogs : public OwnerTest {
 protected:
  // The dialogs make the chosen file's folder the current one; the test's folders go away.
  void TearDown() override {
    // Has to happen before the fixture's members are destroyed, as Photos then deletes the folder
    // the process may be standing in.
    fs::current_path(cwd_);
    OwnerTest::TearDown();
  }
  OPENFILENAMEW Request(DWORD flags, std::vector<wchar_t>& buffer, const wchar_t* initial = nullptr) {
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner_;
    request.lpstrFilter = kFilter;
    // Counts from 1 through the label and pattern pairs of kFilter: 1 is Images, 2 Text, 3 All
    // files.
    request.nFilterIndex = 1;
    // The request only borrows the buffer, so the vector must outlive the dialog call and must not
    // be resized before it. Its size is passed on in characters, not bytes.
    request.lpstrFile = buffer.data();
    request.nMaxFile = static_cast<DWORD>(buffer.size());
    request.lpstrInitialDir = initial;
    request.Flags = flags;
    return request;
  }
  void OnFirstIdle(std::function<void(HWND)> steps) {
    // The steps are copied into the hook because OnFirstIdle returns before the dialog even opens.
    // What the steps themselves capture by reference must live until the dialog call returns.
    OnIdle() = [this, steps](HWND dialog) {
      if (done_) return;
      // Set before the steps run, so that an idle message arriving while they pump messages does
      // not start them again.
      done_ = true;
      steps(dialog);
      // Steps that accepted a file leave the dialog hidden or gone. In the other cases Cancel ends
      // it here, as the blocked call would otherwise not return.
      if (IsWindow(dialog) && IsWindowVisible(dialog)) Click(dialog, IDCANCEL);
    };
  }
  // Taken while the fixture is constructed, before a dialog can change the current directory.
  const fs::path cwd_ = fs::current_path();
  Photos photos_;
  // Members are initialized in the order of declaration, so this has to stay below photos_.
  const std::wstring folder_ = photos_.Path();
  bool done_ = false;
};

TEST_F(FileDialogs, ListsFoldersAndTheFilesOfTheTypeWithoutHiddenOnes) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  OPENFILENAMEW request = Request(OFN_EXPLORER | OFN_FILEMUSTEXIST, buffer, folder_.c_str());
  std::vector<std::wstring> images, texts, all;
  std::wstring size, type;
  OnFirstIdle([&](HWND dialog) {
    images = Listed(dialog);
    SendDlgItemMessageW(dialog, kFileTypeId, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL changes the selection without notifying the parent, so the test sends the
    // notification a user's choice would cause. Index 1 counts from 0 here and means Text.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kFileTypeId)));
    texts = Listed(dialog);
    TypeName(dialog, L"*");  // a pattern typed as the name becomes the filter
    Click(dialog, IDOK);
    all = Listed(dialog);
    Click(dialog, kDetailsViewId);
    const HWND list = GetDlgItem(dialog, kFileListId);
    size = ListText(list, ItemNamed(dialog, L"beach.jpg"), 1);
    type = ListText(list, ItemNamed(dialog, L"beach.jpg"), 2);
  });
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "Cancel is no error";
  EXPECT_EQ(buffer[0], L'\0');
  // The link to a folder is expected among the folders, not among the files.
  const std::vector<std::wstring> folders = {L"Albums", L"locked", L"to-albums"};
  std::vector<std::wstring> expected = folders;
  // The byte 0xFF is not valid UTF-8 and shows as U+FFFD. IMG_9 stands before IMG_10 because
  // digits compare as numbers; plain character order would put IMG_10 first.
  for (const wchar_t* name : {L"bad\uFFFD.jpg", L"beach.jpg", L"Forest.PNG", L"IMG_9.jpg", L"IMG_10.jpg", L"link.jpg",
                              L"odd name \u00FC (1).jpg"}) {
    expected.push_back(name);
  }
  EXPECT_EQ(images, expected) << "folders first, then by name as people count, without case; patterns without case";
  expected = folders;
  expected.push_back(L"notes.txt");
  EXPECT_EQ(texts, expected);
  // Three folders and eight files, the link to beach.jpg counted as a file.
  EXPECT_EQ(all.size(), 11u) << "every file but the hidden one";
  EXPECT_EQ(size, L"5 bytes");
  EXPECT_EQ(type, L"JPG File");
}

TEST_F(FileDialogs, GoesThroughFoldersAndAnswersThePathPicked) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  wchar_t title[MAX_PATH] = {};
  OPENFILENAMEW request = Request(OFN_EXPLORER | OFN_FILEMUSTEXIST, buffer, folder_.c_str());
  request.lpstrFileTitle = title;
  request.nMaxFileTitle = MAX_PATH;
  request.nFilterIndex = 3;
  std::vector<std::wstring> shown;
  std::wstring picked;
  OnFirstIdle([&](HWND dialog) {
    shown.push_back(FolderShown(dialog));
    SetFocus(GetDlgItem(dialog, kFileListId));
    SelectItems(dialog, {L"to-albums"});
    InjectKey(dialog, VK_RETURN, true);  // Enter on a folder opens it
    InjectKey(dialog, VK_RETURN, false);
    shown.push_back(FolderShown(dialog));
    InjectKey(dialog, VK_BACK, true);  // Backspace in the list goes up
    InjectKey(dialog, VK_BACK, false);
    shown.push_back(FolderShown(dialog));
    Click(dialog, kFolderUpId);
    shown.push_back(FolderShown(dialog));
    // The detour through ".." and the trailing slash check that the path is tidied: the field
    // should then show just the Albums folder.
    SetDlgItemTextW(dialog, kFolderFieldId, (photos_.Path() + L"/Albums/../Albums/").c_str());
    InjectKey(dialog, VK_RETURN, true);  // a path typed into the folder field goes there
    InjectKey(dialog, VK_RETURN, false);
    shown.push_back(FolderShown(dialog));
    SelectItems(dialog, {L"winter.png"});
    picked = TextOf(GetDlgItem(dialog, kFileNameId));
    SetFocus(GetDlgItem(dialog, kFileNameId));
    Click(dialog, IDOK);
  });
  ASSERT_TRUE(GetOpenFileNameW(&request));
  // In order: the start, the opened link, back by Backspace, up by the button, and the typed path.
  // The link keeps its own name here and is not replaced by Albums.
  EXPECT_EQ(shown, (std::vector<std::wstring>{photos_.Path(), photos_.Path("to-albums"), photos_.Path(),
                                              photos_.Folder(), photos_.Path("Albums")}));
  EXPECT_EQ(picked, L"winter.png") << "the selection shows in the name field";
  const std::wstring path = photos_.Path("Albums/winter.png");
  EXPECT_EQ(std::wstring(buffer.data()), path);
  // The name "winter.png" has 10 characters, so it starts 10 before the end of the path; the
  // extension starts 3 before the end, just after the dot.
  EXPECT_EQ(request.nFileOffset, path.size() - 10);
  EXPECT_EQ(request.nFileExtension, path.size() - 3);
  EXPECT_EQ(std::wstring(title), L"winter.png");
  EXPECT_EQ(request.nFilterIndex, 3u);
  EXPECT_EQ(fs::current_path(), fs::path(kp::WideToUtf8(photos_.Path("Albums")))) << "without OFN_NOCHANGEDIR";
}

TEST_F(FileDialogs, TypedNamesAreCheckedAsTheFlagsAsk) {
  // Each row opens one dialog. In the first, missing.jpg brings up one box and leaves the dialog
  // open, then beach.jpg is accepted, so one box and that path are expected.
  const struct Case {
    bool open;
    DWORD flags;
    // An empty string is not the same as null: with L"" and type 2, "report" becomes report.txt
    // from the filter's pattern, while "plain" with null stays as typed. A given extension wins
    // over the type, as "preset" becoming preset.kfp under All files shows.
    const wchar_t* default_extension;
    int type;                   // 1-based
    std::vector<std::wstring> typed;  // tried in order; the last is taken
    int box_button;             // the answer to each box shown
    int boxes;
    // Answering IDNO to the overwrite question leaves the dialog open with no name left to type,
    // so OnFirstIdle cancels it and nothing is chosen.
    std::wstring chosen;        // below the photos folder; empty: cancelled
  } cases[] = {
      {true, OFN_FILEMUSTEXIST, nullptr, 1, {L"missing.jpg", L"beach.jpg"}, IDOK, 1, L"beach.jpg"},
      {true, OFN_FILEMUSTEXIST, L"jpg", 3, {L"beach"}, IDOK, 0, L"beach.jpg"},
      {true, OFN_PATHMUSTEXIST, nullptr, 1, {L"nowhere/x.jpg", L"new.jpg"}, IDOK, 1, L"new.jpg"},
      {true, OFN_FILEMUSTEXIST, nullptr, 1, {L"bad\uFFFD.jpg", L"link.jpg"}, IDOK, 1, L"link.jpg"},
      {true, OFN_FILEMUSTEXIST, nullptr, 1, {L"to-albums", L"summer.jpg"}, IDOK, 0, L"to-albums/summer.jpg"},
      {false, OFN_OVERWRITEPROMPT, nullptr, 1, {L"beach.jpg"}, IDNO, 1, L""},
      {false, OFN_OVERWRITEPROMPT, nullptr, 1, {L"beach.jpg"}, IDYES, 1, L"beach.jpg"},
      {false, OFN_OVERWRITEPROMPT, L"", 2, {L"report"}, IDYES, 0, L"report.txt"},
      {false, OFN_OVERWRITEPROMPT, L"kfp", 3, {L"preset"}, IDYES, 0, L"preset.kfp"},
      {false, 0, nullptr, 1, {L"Albums/../plain"}, IDYES, 0, L"plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.typed.back()) + (c.open ? " open" : " save"));
    // Without the reset the second row's steps would be skipped and its dialog would stay open.
    done_ = false;
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    OPENFILENAMEW request = Request(c.flags | OFN_NOCHANGEDIR, buffer, folder_.c_str());
    request.lpstrDefExt = c.default_extension;
    request.nFilterIndex = static_cast<DWORD>(c.type);
    BoxAnswer answer{c.box_button, {}, 0};
    OnFirstIdle([&](HWND dialog) {
      for (const std::wstring& name : c.typed) {
        // The dialog is hidden once it has accepted a name, and further names must not be typed
        // into it.
        if (!IsWindowVisible(dialog)) break;
        TypeName(dialog, name);
        // One answer serves all names of the row, so its count adds up over them.
        ClickAnswering(dialog, IDOK, answer);
      }
    });
    const BOOL chosen = c.open ? GetOpenFileNameW(&request) : GetSaveFileNameW(&request);
    EXPECT_EQ(answer.shown, c.boxes) << kp::WideToUtf8(answer.text);
    EXPECT_EQ(chosen != FALSE, !c.chosen.empty());
    if (!c.chosen.empty()) {
      EXPECT_EQ(std::wstring(buffer.data()), photos_.Path(kp::WideToUtf8(c.chosen)));
    }
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(fs::current_path(), cwd_) << "OFN_NOCHANGEDIR";
  }
}

TEST_F(FileDialogs, SeveralFilesComeBackAsTheFolderAndTheirNames) {
  // The folder, both names and the nulls take 31 characters plus the length of the folder's path,
  // so 20 can never hold them.
  for (const DWORD size : {DWORD{MAX_PATH}, DWORD{20}}) {
    SCOPED_TRACE(size);
    done_ = false;
    std::vector<wchar_t> buffer(size, L'\0');
    OPENFILENAMEW request = Request(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST, buffer,
                                    folder_.c_str());
    std::wstring field;
    OnFirstIdle([&](HWND dialog) {
      SelectItems(dialog, {L"beach.jpg", L"odd name \u00FC (1).jpg"});
      field = TextOf(GetDlgItem(dialog, kFileNameId));
      SetFocus(GetDlgItem(dialog, kFileNameId));
      Click(dialog, IDOK);
    });
    const BOOL chosen = GetOpenFileNameW(&request);
    EXPECT_EQ(field, L"\"beach.jpg\" \"odd name \u00FC (1).jpg\"");
    // Built piece by piece because a literal with nulls inside would end at the first one. After
    // the folder come 1 + 9 + 1 + 18 + 2 characters, the last two being the double null that
    // closes the list.
    const std::wstring expected = photos_.Path() + L'\0' + L"beach.jpg" + L'\0' + L"odd name \u00FC (1).jpg" + L'\0' + L'\0';
    if (size == MAX_PATH) {
      ASSERT_TRUE(chosen);
      // The length is given so that the comparison runs past the nulls between the names.
      EXPECT_EQ(std::wstring(buffer.data(), expected.size()), expected);
      EXPECT_EQ(request.nFileOffset, photos_.Path().size() + 1);
    } else {
      EXPECT_FALSE(chosen);
      EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
      EXPECT_EQ(static_cast<size_t>(buffer[0]), expected.size()) << "the characters needed";
    }
  }
}

TEST_F(FileDialogs, AFolderThatCannotBeReadIsRefusedAndTheShownOneKept) {
  // Made after the fixture's folder and destroyed before it, so the rights are reduced only during
  // the test body and are back for the cleanup.
  const WithoutReadOverride as_a_user;
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  OPENFILENAMEW request = Request(OFN_EXPLORER, buffer, folder_.c_str());
  BoxAnswer answer{IDOK, {}, 0};
  std::wstring shown;
  OnFirstIdle([&](HWND dialog) {
    SelectItems(dialog, {L"locked"});
    // With the focus in the list, OK acts on the selected folder and tries to open it.
    SetFocus(GetDlgItem(dialog, kFileListId));
    ClickAnswering(dialog, IDOK, answer);
    shown = FolderShown(dialog);
  });
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_EQ(answer.shown, 1);
  EXPECT_NE(answer.text.find(L"Permission denied"), std::wstring::npos) << kp::WideToUtf8(answer.text);
  EXPECT_EQ(shown, photos_.Path());
}

TEST_F(FileDialogs, PlacesLeadToHomeTheUserFoldersAndMountedVolumes) {
  const std::string home = std::getenv("HOME");
  // Made in the home folder that HOME names, and left there afterwards.
  fs::create_directories(home + "/Pictures");
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  OPENFILENAMEW request = Request(OFN_EXPLORER, buffer, folder_.c_str());
  std::vector<std::wstring> labels, folders;
  OnFirstIdle([&](HWND dialog) {
    const HWND places = GetDlgItem(dialog, kPlacesId);
    const int count = static_cast<int>(SendMessageW(places, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t label[256] = {};
      SendMessageW(places, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(label));
      labels.push_back(label);
      SendMessageW(places, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      // LB_SETCURSEL does not notify the parent either, so the selection change is sent by hand
      // before the folder is read.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPlacesId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(places));
      folders.push_back(FolderShown(dialog));
    }
  });
  EXPECT_FALSE(GetOpenFileNameW(&request));
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[0], L"Home");
  EXPECT_EQ(folders[0], kp::Utf8ToWide(home));
  EXPECT_EQ(labels[1], L"Pictures");
  EXPECT_EQ(folders[1], kp::Utf8ToWide(home + "/Pictures"));
  // Root comes third only when Pictures is the sole user folder offered between Home and it.
  EXPECT_EQ(folders[2], L"/");
  // Every volume offered after the root is a mount point that findmnt lists too.
  std::set<std::wstring> mounted;
  std::FILE* findmnt = ::popen("findmnt -rn -o TARGET", "r");
  ASSERT_NE(findmnt, nullptr);
  for (char line[4096]; std::fgets(line, sizeof line, findmnt);) {
    std::string target = line;
    if (!target.empty() && target.back() == '\n') target.pop_back();
    mounted.insert(kp::Utf8ToWide(target));
  }
  // Waits for findmnt and checks its exit status, so a failed command is reported as such and not
  // as volumes missing from the set.
  ASSERT_EQ(::pclose(findmnt), 0);
  EXPECT_TRUE(mounted.count(L"/"));
  for (size_t i = 3; i < folders.size(); ++i) EXPECT_TRUE(mounted.count(folders[i])) << kp::WideToUtf8(folders[i]);
}

TEST_F(FileDialogs, ASizableDialogGivesTheListTheNewRoom) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  OPENFILENAMEW request = Request(OFN_EXPLORER | OFN_ENABLESIZING, buffer, folder_.c_str());
  // The rectangles are in screen coordinates. Their differences measure the layout alone because
  // SWP_NOMOVE keeps the dialog's corner in place.
  const auto rect_of = [](HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    return rect;
  };
  RECT list{}, ok{}, places{}, grown_list{}, moved_ok{}, grown_places{}, window{};
  DWORD style = 0;
  OnFirstIdle([&](HWND dialog) {
    style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
    list = rect_of(dialog, kFileListId);
    ok = rect_of(dialog, IDOK);
    places = rect_of(dialog, kPlacesId);
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 60,
                 SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(dialog, &window);
    grown_list = rect_of(dialog, kFileListId);
    moved_ok = rect_of(dialog, IDOK);
    grown_places = rect_of(dialog, kPlacesId);
  });
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_TRUE(style & WS_THICKFRAME);
  // The list takes up the full growth of 100 by 60 pixels, the OK button moves by the same amounts
  // without being measured for size, and the places grow only in height.
  EXPECT_EQ(grown_list.right - grown_list.left, list.right - list.left + 100);
  EXPECT_EQ(grown_list.bottom - grown_list.top, list.bottom - list.top + 60);
  EXPECT_EQ(moved_ok.left - ok.left, 100);
  EXPECT_EQ(moved_ok.top - ok.top, 60);
  EXPECT_EQ(grown_places.right - grown_places.left, places.right - places.left) << "the places keep their width";
  EXPECT_EQ(grown_places.bottom - grown_places.top, places.bottom - places.top + 60);
}

TEST_F(FileDialogs, StartsFromTheFileThenTheInitialFolderAndRefusesWhatItDoesNotOffer) {
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  const std::wstring proposed = photos_.Path("Albums/new name.png");
  // The buffer starts out filled with nulls, so the copied path is terminated without further
  // work. Its folder should win over the initial folder in the request, which is why Albums is
  // expected below.
  std::copy(proposed.begin(), proposed.end(), buffer.begin());
  OPENFILENAMEW request = Request(OFN_OVERWRITEPROMPT, buffer, folder_.c_str());
  std::wstring shown, name, caption;
  OnFirstIdle([&](HWND dialog) {
    shown = FolderShown(dialog);
    name = TextOf(GetDlgItem(dialog, kFileNameId));
    caption = TextOf(dialog);
  });
  EXPECT_FALSE(GetSaveFileNameW(&request));
  EXPECT_EQ(shown, photos_.Path("Albums"));
  EXPECT_EQ(name, L"new name.png");
  EXPECT_EQ(caption, L"Save As");

  // Each row spoils one thing in an otherwise valid request: the size, the file buffer, or a flag
  // for a hook or template. The call must fail before a dialog opens, as done_ is still set and no
  // steps would close one.
  const struct {
    DWORD size;
    bool file;
    DWORD flags;
    DWORD error;
  } refused[] = {
      {sizeof(OPENFILENAMEW) - 1, true, 0, CDERR_STRUCTSIZE},
      {sizeof(OPENFILENAMEW), false, 0, CDERR_INITIALIZATION},
      {sizeof(OPENFILENAMEW), true, OFN_ENABLEHOOK, CDERR_NOHOOK},
      {sizeof(OPENFILENAMEW), true, OFN_ENABLETEMPLATE, CDERR_NOTEMPLATE},
  };
  for (const auto& c : refused) {
    OPENFILENAMEW bad = Request(c.flags, buffer);
    bad.lStructSize = c.size;
    if (!c.file) bad.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameW(&bad));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
}

}  // namespace
