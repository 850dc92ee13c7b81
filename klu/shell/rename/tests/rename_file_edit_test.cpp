// SPDX-License-Identifier: GPL-3.0-or-later
// The rename edit on real files of the media layer: the name it shows and hands back, the
// base name it selects, the characters and names it refuses however they come, and its
// balloons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kba/album.h"
#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/shell/rename/rename_file_edit.h"
#include "klu/shell/rename/rename_history.h"
#include "klu/utils/language_loader.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/clipboard_put.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Drives a real edit control, created as a child of a popup window, through the null host's
// keyboard and the clipboard. Each test writes files into a temporary folder, starts a rename with
// Begin, types, pastes or sends messages, and then compares the text, the selection and the
// balloon. Text reads the name a host would get, while Visible reads what stands in the control;
// several tests rest on that difference. Settings go under a registry root of the fixture's own,
// so learnt hints stay apart from other lists.
class RenameEdit : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoRenameEditTest");
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    // Has to precede the edit's work, since string resources are looked up through this handle.
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    parent_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{20, 20, 300, 44}, CWnd::FromHandle(parent_), 1028));
    wchar_t text[512] = {};
    LoadStringW(module_, IDS_RENAME_BAD_CHARACTER, text, 512);
    refused_ = text;
    // An empty text would equal that of a hidden balloon, and the comparisons with refused_ would
    // then prove nothing.
    ASSERT_FALSE(refused_.empty());
  }
  void TearDown() override {
    // The windows go before the language module is released, and the child before the parent that
    // would destroy it too.
    edit_.DestroyWindow();
    DestroyWindow(parent_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    fs::remove_all(dir_);
    StartedMedia::TearDown();
  }

  // Creates the file with one byte of content, or overwrites it, because BeginRename only accepts
  // paths that exist.
  fs::path File(const std::string& name) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "x";
    return path;
  }
  HRESULT Begin(const fs::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    // Tells a failed item creation apart from the errors that BeginRename itself returns.
    if (!item) return E_POINTER;
    const HRESULT hr = edit_.BeginRename(item.Get());
    // TypeText and PressKey name no window, so the edit needs the focus to receive their keys.
    SetFocus(edit_.m_hWnd);
    return hr;
  }
  // Goes through the edit's own WM_GETTEXT handling, so a hidden ".lnk" is included and a refused
  // name comes back empty.
  std::wstring Text() {
    wchar_t text[300] = {};
    GetWindowTextW(edit_.m_hWnd, text, 300);
    return text;
  }
  // What the edit itself shows.
  std::wstring Visible() {
    wchar_t text[300] = {};
    // Calling the window class's procedure directly passes by the edit's WindowProc, which would
    // answer with the complete name.
    CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(edit_.m_hWnd, GCLP_WNDPROC)), edit_.m_hWnd,
                    WM_GETTEXT, 300, reinterpret_cast<LPARAM>(text));
    return text;
  }
  void SelectAll() { edit_.SetSel(0, -1); }

  const fs::path dir_ = kelvo::test::MakeTempDir("rename");
  // Declared before edit_ and therefore destroyed after it, so the host outlives the control.
  null_host::Scope host_;
  HMODULE module_ = nullptr;
  HWND parent_ = nullptr;
  CRenameFileEdit edit_;
  std::wstring refused_;
};

TEST_F(RenameEdit, ShowsTheNameAndSelectsItsBase) {
  fs::create_directory(dir_ / "Holiday.2024");
  const struct {
    std::string name;
    std::wstring shown;
    std::wstring read;
    int selection_end;  // -1: all
    CRenameFileEdit::Kind kind;
  } cases[] = {
      {"IMG_1.jpg", L"IMG_1.jpg", L"IMG_1.jpg", 5, CRenameFileEdit::kFile},
      {"photo.jpg.lnk", L"photo.jpg", L"photo.jpg.lnk", 5, CRenameFileEdit::kFile},
      {"README", L"README", L"README", 6, CRenameFileEdit::kFile},
      {"Holiday.2024", L"Holiday.2024", L"Holiday.2024", -1, CRenameFileEdit::kFolder},
  };
  // One edit serves all cases, so this also shows that BeginRename clears the previous state: the
  // ".lnk" hidden for the second case must not turn up on "README".
  for (const auto& c : cases) {
    const fs::path path = c.kind == CRenameFileEdit::kFolder ? dir_ / c.name : File(c.name);
    ASSERT_EQ(Begin(path), S_OK) << c.name;
    EXPECT_EQ(edit_.kind(), c.kind);
    EXPECT_EQ(Visible(), c.shown);
    EXPECT_EQ(Text(), c.read);
    // The reported length has to match the complete name, not the visible one, because callers
    // size their buffers by it.
    EXPECT_EQ(GetWindowTextLengthW(edit_.m_hWnd), static_cast<int>(c.read.size()));
    int start = -1, end = -1;
    edit_.GetSel(start, end);
    EXPECT_EQ(start, 0);
    // A folder's dot starts no extension, so all 12 characters of "Holiday.2024" are selected,
    // whereas "IMG_1.jpg" stops at 5.
    EXPECT_EQ(end, c.selection_end < 0 ? static_cast<int>(c.shown.size()) : c.selection_end) << c.name;
    wchar_t path_back[300] = {};
    // Success is the value 1, not S_OK, which is 0 and stands for "no path".
    EXPECT_EQ(edit_.GetNewPath(path_back, 300), 1);
    EXPECT_EQ(fs::path(kp::WideToUtf8(path_back)), path);
  }
  // Typing at the end of a shortcut's visible name keeps the hidden ".lnk".
  ASSERT_EQ(Begin(dir_ / "photo.jpg.lnk"), S_OK);
  // Puts the caret between "photo" and ".jpg", so the typed letter lands in the base name.
  SendMessageW(edit_.m_hWnd, EM_SETSEL, 5, 5);
  null_host::TypeText(L"x");
  EXPECT_EQ(Text(), L"photox.jpg.lnk");
}

TEST_F(RenameEdit, BeginRenameReportsWhatItCannotRename) {
  EXPECT_EQ(edit_.BeginRename(nullptr), E_INVALIDARG);
  EXPECT_EQ(Begin(dir_ / "missing.jpg"), E_RENAME_NO_ITEM);
  EXPECT_EQ(edit_.kind(), CRenameFileEdit::kNone);
  // Filled beforehand so that the check below proves GetNewPath writes the terminator even when it
  // returns 0.
  wchar_t buffer[10] = {L'x'};
  EXPECT_EQ(edit_.GetNewPath(buffer, 10), 0);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(edit_.GetNewPath(nullptr, 10), 0);
  // This edit was never created or subclassed, so even a valid item cannot be shown in it.
  CRenameFileEdit no_window;
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(File("a.jpg").string()).c_str(), 0));
  EXPECT_EQ(no_window.BeginRename(item.Get()), E_UNEXPECTED);
}

// A character no name may hold never reaches the text, typed or pasted (Ctrl+V, Shift+Insert,
// the paste command); the balloon says why. Typed, the desktop's reserved characters are
// refused as well; pasted, only what the file system cannot hold.
TEST_F(RenameEdit, RefusesSlashesTypedOrPasted) {
  ASSERT_EQ(Begin(File("IMG_1.jpg")), S_OK);
  // The explicit length of 10 keeps the final NUL in the string; without it the constructor would
  // stop there and NUL would go untested.
  for (const wchar_t c : std::wstring(L"\"*/:<>?\\|\0", 10)) {
    // With everything selected, a character that slipped through would replace the whole name and
    // show up at once.
    SelectAll();
    SendMessageW(edit_.m_hWnd, WM_CHAR, c, 1);
    EXPECT_EQ(Text(), L"IMG_1.jpg") << static_cast<int>(c);
    EXPECT_EQ(edit_.balloonText(), refused_);
  }
  null_host::TypeText(L"/");
  EXPECT_EQ(Text(), L"IMG_1.jpg");

  const struct {
    const char* how;
    void (*paste)(HWND);
  } pastes[] = {
      {"Ctrl+V", [](HWND) { null_host::KeyDown(VK_CONTROL), null_host::PressKey('V'), null_host::KeyUp(VK_CONTROL); }},
      {"Shift+Insert",
       [](HWND) { null_host::KeyDown(VK_SHIFT), null_host::PressKey(VK_INSERT), null_host::KeyUp(VK_SHIFT); }},
      {"WM_PASTE", [](HWND edit) { SendMessageW(edit, WM_PASTE, 0, 0); }},
  };
  for (const auto& p : pastes) {
    for (const wchar_t* pasted : {L"../etc/passwd", L"a/b.jpg"}) {
      ASSERT_TRUE(PutTextOnClipboard(pasted));
      SelectAll();
      edit_.SendMessage(WM_KEYUP, 0, 0);  // nothing changes without a paste
      p.paste(edit_.m_hWnd);
      EXPECT_EQ(Text(), L"IMG_1.jpg") << p.how;
      int start = -1, end = -1;
      edit_.GetSel(start, end);
      // 9 is the length of "IMG_1.jpg": the refused paste puts back the full selection too, not
      // just the text.
      EXPECT_EQ(end, 9) << "the selection comes back with the text";
    }
    EXPECT_EQ(edit_.balloonText(), refused_) << p.how;
  }
  ASSERT_TRUE(PutTextOnClipboard(L"Holiday 12:30.jpg"));
  SelectAll();
  SendMessageW(edit_.m_hWnd, WM_PASTE, 0, 0);
  // The colon is refused when typed but passes here, because a pasted name is held only to what
  // the file system forbids.
  EXPECT_EQ(Text(), L"Holiday 12:30.jpg");
}

// "." and ".." are no names: the balloon says so, the text reads back empty (the hosts then
// rename nothing) and there is no new path.
TEST_F(RenameEdit, DotNamesAreRefused) {
  for (const std::wstring name : {L".", L".."}) {
    ASSERT_EQ(Begin(File("IMG_1.jpg")), S_OK);
    SelectAll();
    // For ".." the first dot is already refused as a name of its own, and the second must not
    // clear the balloon.
    for (const wchar_t c : name) SendMessageW(edit_.m_hWnd, WM_CHAR, c, 1);
    // The dots do stay in the control; it is only reading the name that yields nothing.
    EXPECT_EQ(Visible(), name);
    EXPECT_EQ(edit_.balloonText(), refused_);
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(GetWindowTextLengthW(edit_.m_hWnd), 0);
    wchar_t path[300] = {};
    EXPECT_EQ(edit_.GetNewPath(path, 300), 0);
  }
}

TEST_F(RenameEdit, WarnsAboutAnExistingNameAndAChangedExtension) {
  // Must exist before the typing starts, as the first case expects the warning about a taken name.
  File("IMG_2.jpg");
  ASSERT_EQ(Begin(File("IMG_1.jpg")), S_OK);
  wchar_t exists[512] = {}, extension[512] = {};
  LoadStringW(module_, IDS_RENAME_NAME_EXISTS, exists, 512);
  LoadStringW(module_, IDS_RENAME_EXTENSION_CHANGES, extension, 512);
  // "jpeg" counts as the same extension as "jpg" and brings no balloon, while dropping the
  // extension altogether counts as a change.
  const struct {
    std::wstring typed;
    std::wstring balloon;
  } cases[] = {{L"IMG_2.jpg", exists}, {L"IMG_3.jpg", L""}, {L"IMG_1.txt", extension},
               {L"IMG_1.jpeg", L""},   {L"IMG_1", extension}};
  for (const auto& c : cases) {
    SelectAll();
    null_host::TypeText(c.typed);
    EXPECT_EQ(Text(), c.typed);
    EXPECT_EQ(edit_.balloonText(), c.balloon) << kp::WideToUtf8(c.typed);
  }
}

// In an album published as a web site a name that is not web-safe is warned about; the same
// name elsewhere is not.
TEST_F(RenameEdit, AWebSiteAlbumWarnsAboutNamesThatAreNotWebSafe) {
  const fs::path album = dir_ / "site";
  fs::create_directory(album);
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(kp::Utf8ToWide(album.string()).c_str()));
  tagKdaAlbumAttr attributes{};
  // The mask names the attribute that the call is to set.
  attributes.mask = KDA_ALBUM_HTML_SITE;
  attributes.htmlSiteAlbum = 1;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(kp::Utf8ToWide(album.string()).c_str(), &attributes));
  // The photo lies one level below the album, so the edit has to look further up than the file's
  // own folder. The space in "day 1" does not matter, since only the typed name is judged.
  fs::create_directory(album / "day 1");
  std::ofstream(album / "day 1" / "IMG_1.jpg") << "x";
  wchar_t notWebSafe[512] = {};
  LoadStringW(module_, IDS_RENAME_NOT_WEB_SAFE, notWebSafe, 512);
  const struct {
    fs::path file;
    std::wstring typed;
    std::wstring balloon;
  } cases[] = {
      {album / "day 1" / "IMG_1.jpg", L"Noël 1.jpg", notWebSafe},
      {album / "day 1" / "IMG_1.jpg", L"Noel_1.jpg", L""},
      {File("IMG_1.jpg"), L"Noël 1.jpg", L""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Begin(c.file), S_OK);
    SelectAll();
    null_host::TypeText(c.typed);
    EXPECT_EQ(edit_.balloonText(), c.balloon) << c.file << " " << kp::WideToUtf8(c.typed);
  }
}

// The balloon is a tracking balloon whose stem points at the middle of the edit.
TEST_F(RenameEdit, TheBalloonPointsAtTheEdit) {
  ASSERT_EQ(Begin(File("IMG_1.jpg")), S_OK);
  SendMessageW(edit_.m_hWnd, WM_CHAR, L'/', 1);
  HWND balloon = nullptr;
  // Walks the top-level tooltip windows, passing over hidden ones, because the edit does not
  // expose its balloon's handle.
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (IsWindowVisible(tip)) balloon = tip;
  }
  ASSERT_NE(balloon, nullptr);
  EXPECT_NE(GetWindowLongW(balloon, GWL_STYLE) & TTS_BALLOON, 0);
  RECT edit{}, tip{};
  GetWindowRect(edit_.m_hWnd, &edit);
  GetWindowRect(balloon, &tip);
  // The edit spans 120 to 144 on the screen, the parent's 100 plus 20 and 44, so the balloon's top
  // edge must lie at 132.
  EXPECT_EQ(tip.top, (edit.top + edit.bottom) / 2);
  EXPECT_LT(tip.left, (edit.left + edit.right) / 2);
  SelectAll();
  // A free name with the same extension only hides the balloon; the window lives on until
  // DestroyBalloon.
  null_host::TypeText(L"IMG_5.jpg");
  EXPECT_FALSE(IsWindowVisible(balloon));
  edit_.DestroyBalloon();
  EXPECT_FALSE(IsWindow(balloon));
}

// After the host accepted IMG_1.jpg becoming "Holiday IMG_1.jpg", typing H before the next
// photo's name completes "oliday " and selects it; Backspace suspends the completion. Without
// the host's acceptance nothing is learnt.
TEST_F(RenameEdit, QuickHintsCompleteFromAcceptedRenames) {
  // Starts from an empty list, so the entries checked below can only come from this test.
  rename_history::Save(CRenameFileEdit::kFile, {});
  KbaSaveRegBOOLW(L"RenameQuickHint", L"OneTimeInfo", TRUE, 0);
  const fs::path first = File("IMG_1.jpg"), second = File("IMG_2.jpg");
  ASSERT_EQ(Begin(first), S_OK);
  // Begin leaves the base name selected, and typing would replace it; an empty selection at 0 puts
  // the new words in front.
  SendMessageW(edit_.m_hWnd, EM_SETSEL, 0, 0);
  null_host::TypeText(L"Holiday ");
  EXPECT_EQ(Text(), L"Holiday IMG_1.jpg");
  ASSERT_EQ(Begin(second), S_OK);  // not accepted: nothing learnt
  EXPECT_TRUE(rename_history::Load(CRenameFileEdit::kFile).empty());

  ASSERT_EQ(Begin(first), S_OK);
  SendMessageW(edit_.m_hWnd, EM_SETSEL, 0, 0);
  null_host::TypeText(L"Holiday ");
  EXPECT_EQ(Text(), L"Holiday IMG_1.jpg");
  // This only sets a flag. The pattern is stored by the next BeginRename, which is why Load is
  // checked after it.
  edit_.MarkAccepted();
  ASSERT_EQ(Begin(second), S_OK);
  EXPECT_EQ(rename_history::Load(CRenameFileEdit::kFile), std::vector<std::wstring>{L"Holiday *"});

  null_host::PressKey(VK_HOME);
  null_host::TypeText(L"H");
  EXPECT_EQ(Text(), L"Holiday IMG_2.jpg");
  int start = -1, end = -1;
  edit_.GetSel(start, end);
  EXPECT_EQ(start, 1);
  // The edit held "HIMG_2.jpg" for a moment; the entry "Holiday *" then adds "oliday " from 1 to
  // 8.
  EXPECT_EQ(end, 8);
  wchar_t hint[512] = {};
  LoadStringW(module_, IDS_RENAME_QUICK_HINT, hint, 512);
  EXPECT_EQ(edit_.balloonText(), hint) << "the explanation shows once";
  // The default is TRUE, so a value that was never written would fail here as well.
  EXPECT_FALSE(KbaLoadRegBOOLW(L"RenameQuickHint", L"OneTimeInfo", TRUE, 0));
  // Replaces the selected "oliday ", which leaves "HoIMG_2.jpg" and sets off a fresh completion
  // from 2 to 8.
  null_host::TypeText(L"o");
  EXPECT_EQ(Text(), L"Holiday IMG_2.jpg");
  edit_.GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 8);

  null_host::PressKey(VK_BACK);  // takes the completed part away and suspends completion
  EXPECT_EQ(Text(), L"HoIMG_2.jpg");
  null_host::TypeText(L"l");
  // "Hol" still fits "Holiday *", so the missing completion shows that Backspace suspended it.
  EXPECT_EQ(Text(), L"HolIMG_2.jpg");
}

}  // namespace
