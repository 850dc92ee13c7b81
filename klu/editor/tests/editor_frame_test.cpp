// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's module window on the headless host: the layout of its rebar, tool column, view
// and status bar, one or two tool columns through the view's commands (stored in the
// registry), full screen without tool areas, a real photo loaded through the shell's call, the
// busy test with "EditorCloseUseDirtyHack", the developed-image hand-over, Save in place
// checked against ImageMagick, the question when another program rewrites the open file,
// deleting the file to the trash (read back with trash-list), the undo button's menu of
// steps, pictures dropped beside the view, and what the editor tells of a file once it opened
// (a colour model other than RGB, a signature that does not verify) or keeps in its
// capabilities (a GPS position).
#include "klu/editor/editor_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/kim_signatures.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/browser/drop/tests/drop_data.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/editor/tests/message_box_answer.h"
#include "klu/tests/warning_dialog_reading.h"
#include "klu/filters/filter_dialog.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_filter_dialogs.h"
#include "klu/editor/gradual_filter_presets_combo.h"
#include "klu/editor/morphing_mesh_tool.h"
#include "klu/editor/new_image_dialogs.h"
#include "klu/editor/plugin_cache.h"
#include "klu/shell/preferences_opener.h"
#include "klu/editor/red_eye_tool.h"
#include "klu/editor/tests/drop_steps.h"
#include "klu/editor/undo_history.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/presets/preset_list.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The media layer started with a context registered for the application, as the folder walk
// needs; the frame goes before the context does.
class MediaLayer {
 public:
  explicit MediaLayer(std::unique_ptr<CKluEditor>& frame) : frame_(frame) {
    started_ = KdaInit() == 1;
    context_ = started_ ? KdaContextCreate_V6W(0, 0) : nullptr;
    SetAppMediaContext(context_);
  }
  ~MediaLayer() {
    frame_.reset();
    SetAppMediaContext(nullptr);
    if (context_ != nullptr) KdaContextClose(context_);
    if (started_) KdaDone();
  }
  MediaLayer(const MediaLayer&) = delete;
  MediaLayer& operator=(const MediaLayer&) = delete;
  bool Ready() const { return context_ != nullptr; }

 private:
  std::unique_ptr<CKluEditor>& frame_;
  bool started_ = false;
  tagKdaContext* context_ = nullptr;
};

// The opacity of the document's temporary layer, -1 without one.
float LayerOpacity(CKluImageDocument& document) {
  float value = -1;
  document.Engine()->TemporaryLayer_GetOpacity(value);
  return value;
}

class EditorFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoEditorFrameTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    CCommandTable::Initialize();
    theToolBarLayouts.Init();
    theThemeManager.Initialize(3, 0, 100, 0);
    folder_ = kelvo::test::MakeTempDir("editor_frame");
    top_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1200, 900, nullptr,
                           nullptr, nullptr, nullptr);
    topWnd_.Attach(top_);
    MakeFrame();
  }
  void TearDown() override {
    frame_.reset();
    topWnd_.Detach();
    DestroyWindow(top_);
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
    fs::remove_all(folder_);
  }

  void MakeFrame() {
    frame_ = std::make_unique<CKluEditor>();
    ASSERT_TRUE(frame_->CreateIn(&topWnd_, 0));
    SetWindowPos(frame_->GetSafeHwnd(), nullptr, 0, 0, 1200, 900, SWP_NOZORDER);
    null_host::PumpMessages();
  }

  // A layer bar field set to the value and its notification sent, as the user's change does.
  void ChangeLayerField(int id, int value, int code) {
    CKluEditorReBar& bar = frame_->ReBar();
    bar.SetValue(id, value, CKluEditorReBar::kLayerBar);
    const SExtToolBarItem* item = bar.FindItem(id, CKluEditorReBar::kLayerBar);
    const HWND control = item->window != nullptr ? item->window : item->control->GetSafeHwnd();
    SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
  }

  // A photo ImageMagick writes as an 8-bit RGB PNG.
  fs::path Photo(const std::string& name, const std::string& picture = "plasma:fractal") {
    const fs::path file = folder_ / name;
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "7", "-size", "320x240", picture, "-depth", "8",
                                                           "-define", "png:color-type=2", file.string()})
                  .exit_code,
              0);
    return file;
  }

  // Once the next once-only warning is open: its body into `text`, then the button pressed.
  static void AnswerNextWarning(int button, std::wstring* text) {
    null_host::WhenIdle([button, text] {
      const HWND dialog = GetActiveWindow();
      if (text != nullptr) *text = warning_reading::Body(dialog);
      warning_reading::Press(dialog, button);
    });
  }

  // Answers that many once-only notices in turn with OK, each body into `bodies`; with
  // silenceFirst the first one is switched off.
  static void AnswerNextNotices(int count, std::vector<std::wstring>* bodies, bool silenceFirst = false) {
    null_host::WhenIdle([count, bodies, silenceFirst] {
      const HWND dialog = GetActiveWindow();
      bodies->emplace_back(warning_reading::Body(dialog));
      CheckDlgButton(dialog, CWarningDlg::kDontShowId, silenceFirst ? BST_CHECKED : BST_UNCHECKED);
      warning_reading::Press(dialog, IDOK);
      if (count > 1) AnswerNextNotices(count - 1, bodies);
    });
  }

  // Confirms the delete dialog once it is open; whether it came into `asked`.
  static void ConfirmNextDelete(bool* asked) {
    constexpr int kDeleteButton = 20778;  // the delete dialog's confirmation
    null_host::WhenIdle([asked] {
      const HWND dialog = GetActiveWindow();
      if (asked != nullptr) *asked = GetDlgItem(dialog, kDeleteButton) != nullptr;
      SendDlgItemMessageW(dialog, kDeleteButton, BM_CLICK, 0, 0);
    });
  }

  RECT Place(HWND child) const {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, frame_->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HMODULE module_ = nullptr;
  null_host::Scope host_;
  null_host::MessageLog log_{L"EditorFrameTestTop"};
  fs::path folder_;
  HWND top_ = nullptr;
  CWnd topWnd_;
  std::unique_ptr<CKluEditor> frame_;
};

TEST_F(EditorFrameTest, LaysOutItsWindowsAndTakesTwoToolColumns) {
  CKluEditor& f = *frame_;
  const RECT column = Place(f.ToolColumn().GetSafeHwnd());
  const RECT view = Place(f.View().GetSafeHwnd());
  const RECT status = Place(f.StatusBar().GetSafeHwnd());
  const RECT rebar = Place(f.ReBar().GetSafeHwnd());
  const int button = f.ToolColumn().GetButtonSize();
  EXPECT_EQ(column.right - column.left, button + 4);
  EXPECT_EQ(view.left, column.right);
  EXPECT_EQ(view.top, rebar.bottom);
  EXPECT_EQ(column.top, rebar.bottom);
  EXPECT_EQ(view.bottom, status.top);
  EXPECT_EQ(status.bottom, 900);
  EXPECT_EQ(view.right, 1200);

  EXPECT_EQ(f.View().QueryCommandCheck(IDM_EDITOR_TOOLBAR_ONECOLUMN), 1);
  SendMessageW(f.GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_TOOLBAR_TWOCOLUMNS, 0);
  EXPECT_TRUE(f.IsTwoToolColumns());
  EXPECT_EQ(f.View().QueryCommandCheck(IDM_EDITOR_TOOLBAR_TWOCOLUMNS), 1);
  EXPECT_EQ(f.View().QueryCommandCheck(IDM_EDITOR_TOOLBAR_ONECOLUMN), 0);
  EXPECT_EQ(Place(f.ToolColumn().GetSafeHwnd()).right, 2 * button + 4);
  EXPECT_EQ(Place(f.View().GetSafeHwnd()).left, 2 * button + 4);
  EXPECT_EQ(KbaLoadRegIntW(L"Rebars11\\EditorRebar", L"EditorToolsTwoColumns", 0, 0, 0, 0), 1);

  // A minimised size moves nothing.
  SendMessageW(f.GetSafeHwnd(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(Place(f.View().GetSafeHwnd()).left, 2 * button + 4);
  // Full screen of mode 2: no tool areas after the next layout.
  SendMessageW(f.GetSafeHwnd(), 0x80A4, 1, 2);
  f.RecalcLayout();
  EXPECT_FALSE(IsWindowVisible(f.StatusBar().GetSafeHwnd()));
  EXPECT_EQ(Place(f.View().GetSafeHwnd()).left, 0);
  EXPECT_EQ(Place(f.View().GetSafeHwnd()).bottom, 900);
  SendMessageW(f.GetSafeHwnd(), 0x80A4, 1, 1);
  EXPECT_TRUE(IsWindowVisible(f.StatusBar().GetSafeHwnd()));

  // The next editor starts with two columns.
  frame_.reset();
  MakeFrame();
  EXPECT_TRUE(frame_->IsTwoToolColumns());
}

// The tool column's menu and the zoom combo's list each leave the keys and the wheel with the
// view once a choice is made in them: the menu gives the focus to its owner, the column, and
// the closing list to the combo box.
TEST_F(EditorFrameTest, TheColumnsMenuAndTheZoomListGiveTheFocusBackToTheView) {
  ASSERT_TRUE(frame_->LoadPath(Photo("focus.png").wstring().c_str()));
  CKluEditorView& view = frame_->View();
  const HWND column = frame_->ToolColumn().GetSafeHwnd();
  SetFocus(view.GetSafeHwnd());
  RECT place{};
  GetWindowRect(column, &place);
  null_host::WhenIdle([] {
    kp::ui::InjectKey('T', true);
    kp::ui::InjectKey('T', false);
  });
  SendMessageW(column, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(column), MAKELPARAM(place.left + 5, place.bottom - 50));
  null_host::PumpMessages();
  EXPECT_TRUE(frame_->IsTwoToolColumns());
  EXPECT_EQ(GetFocus(), view.GetSafeHwnd()) << "after the column's menu";

  // The list opened by a click on the combo, then a click on its row of 200 %.
  CThemeComboBox& combo = frame_->ReBar().GetZoomCombo();
  GetWindowRect(combo.GetSafeHwnd(), &place);
  null_host::Click(POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(combo.GetComboBoxInfo(&info));
  ASSERT_TRUE(IsWindowVisible(info.hwndList));
  constexpr int kRowOf200 = 2 + 16;
  RECT row{};
  SendMessageW(info.hwndList, LB_GETITEMRECT, kRowOf200, reinterpret_cast<LPARAM>(&row));
  POINT middle{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ClientToScreen(info.hwndList, &middle);
  null_host::Click(middle);
  EXPECT_FLOAT_EQ(view.ZoomFactor(), 2.0f);
  EXPECT_EQ(GetFocus(), view.GetSafeHwnd()) << "after the zoom combo's list";
}

TEST_F(EditorFrameTest, LoadsThePathAndAnswersTheBusyTest) {
  const fs::path photo = Photo("photo.png");
  const std::wstring path = kp::Utf8ToWide(photo.string());
  ASSERT_TRUE(frame_->LoadPath(path.c_str()));
  EXPECT_EQ(frame_->GetFileName(), path);
  EXPECT_TRUE(frame_->View().Document().IsOpen());
  EXPECT_TRUE(frame_->IsReusable());
  EXPECT_FALSE(frame_->NeedsCloseQuestion());
  frame_->SetModified(TRUE);
  EXPECT_FALSE(frame_->IsReusable());
  EXPECT_TRUE(frame_->NeedsCloseQuestion());
  KbaSaveRegBOOLW(L"Preferences\\Editor", L"EditorCloseUseDirtyHack", 0, 0);
  EXPECT_TRUE(frame_->IsReusable());
  EXPECT_FALSE(frame_->NeedsCloseQuestion());
  EnableWindow(frame_->View().GetSafeHwnd(), FALSE);  // a modal dialog over the view
  EXPECT_TRUE(frame_->NeedsCloseQuestion());
  EnableWindow(frame_->View().GetSafeHwnd(), TRUE);
  frame_->SetBusy(TRUE);
  EXPECT_FALSE(frame_->IsReusable());
  frame_->SetBusy(FALSE);

  frame_->SetModified(FALSE);
  EXPECT_FALSE(frame_->LoadPath((path + L".missing").c_str()));

  frame_->TakeDevelopedImage(kDevelopedImageSaveFormat, L"/photos/raw.nef");
  EXPECT_EQ(frame_->GetFileName(), L"/photos/raw.nef");
  EXPECT_EQ(frame_->View().FilePath(), L"/photos/raw.nef");
  EXPECT_TRUE(frame_->IsModified());
  EXPECT_EQ(frame_->GetSaveFormat(), kDevelopedImageSaveFormat);
}

// A picture the shell hands over (a paste) becomes the document, without a file.
TEST_F(EditorFrameTest, TakesAPictureAsItsDocument) {
  const HIMAGE picture = KIMCreateImage(30, 20, 24);
  ASSERT_NE(picture, 0u);
  CKluCoordinator::ImageTaker& taker = *frame_;
  ASSERT_TRUE(taker.TakeImage(picture, nullptr));
  EXPECT_TRUE(frame_->View().Document().IsOpen());
  EXPECT_EQ(frame_->View().DocumentSize().cx, 30);
  EXPECT_EQ(frame_->View().DocumentSize().cy, 20);
  EXPECT_EQ(frame_->GetFileName(), L"");
  EXPECT_EQ(frame_->View().FilePath(), L"");
}

TEST_F(EditorFrameTest, SavesInPlaceAndAsksWhenAnotherProgramRewritesTheFile) {
  const fs::path photo = Photo("photo.png");
  const fs::path original = folder_ / "original.png";
  fs::copy_file(photo, original);
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(photo.string()).c_str()));
  CKluEditorView& view = frame_->View();
  view.Document().SetDocumentModified(true);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SAVE, 0);
  EXPECT_FALSE(view.Document().IsModified());
  const auto compared = kelvo::test::RunProgram(
      "/usr/bin/compare", {"-metric", "AE", photo.string(), original.string(), (folder_ / "diff.png").string()});
  EXPECT_EQ(compared.exit_code, 0) << compared.err;

  // Another program rewrites the file: the next check of the 1000 ms timer asks.
  null_host::AdvanceClock(1000);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "320x240", "xc:red", photo.string()}).exit_code, 0);
  std::wstring asked;
  null_host::WhenIdle([&asked] {
    const HWND box = GetActiveWindow();
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t line[512]{};
      GetWindowTextW(child, line, 512);
      if (std::wstring(line).find(L"changed") != std::wstring::npos) asked = line;
    }
    SendDlgItemMessageW(box, IDNO, BM_CLICK, 0, 0);
  });
  null_host::AdvanceClock(1000);
  CString expected;
  expected.LoadStringW(AfxGetResourceHandle(), 30350);
  ASSERT_FALSE(expected.IsEmpty());
  EXPECT_EQ(asked, std::wstring(expected.GetString()));
  EXPECT_TRUE(view.Document().IsOpen());  // answered No: the picture stays as it was
}

TEST_F(EditorFrameTest, DeletesTheFileToTheTrash) {
  const fs::path photo = Photo("doomed.png");
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(photo.string()).c_str()));
  EXPECT_EQ(frame_->View().QueryCommandState(IDM_GLOBAL_DELETEFILE), 1);
  bool asked = false;
  ConfirmNextDelete(&asked);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_DELETEFILE, 0);
  null_host::PumpMessages();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_FALSE(frame_->View().Document().IsOpen());
  const auto listed = kelvo::test::RunProgram("/usr/bin/trash-list", {});
  EXPECT_NE(listed.out.find(" " + photo.string() + "\n"), std::string::npos) << listed.out << listed.err;
}

// Opening another picture over unsaved changes asks first: Cancel keeps them, Yes saves the
// file in place, No drops them; a pasted picture counts as changed and is asked about as
// "Untitled", and after No no second question follows.
TEST_F(EditorFrameTest, AsksBeforeChangesAreLost) {
  const fs::path first = Photo("first.png");
  const fs::path second = Photo("second.png", "gradient:red-blue");
  const std::wstring firstPath = kp::Utf8ToWide(first.string());
  const std::wstring secondPath = kp::Utf8ToWide(second.string());
  CKluEditorView& view = frame_->View();
  ASSERT_TRUE(frame_->LoadPath(firstPath.c_str()));
  view.Document().SetDocumentModified(true);

  std::wstring asked;
  AnswerNextBox(IDCANCEL, &asked);
  EXPECT_FALSE(frame_->LoadPath(secondPath.c_str()));
  EXPECT_EQ(asked, LoadTextFilled(30387, {firstPath}));
  EXPECT_TRUE(view.Document().IsModified());
  EXPECT_EQ(view.FilePath(), firstPath);

  const auto earlier = fs::last_write_time(first) - std::chrono::hours(1);
  fs::last_write_time(first, earlier);
  AnswerNextBox(IDYES, nullptr);
  EXPECT_TRUE(frame_->LoadPath(secondPath.c_str()));
  EXPECT_GT(fs::last_write_time(first), earlier) << "Yes saves the file in place";
  EXPECT_EQ(view.FilePath(), secondPath);
  EXPECT_FALSE(view.Document().IsModified());

  CKluCoordinator::ImageTaker& taker = *frame_;
  ASSERT_TRUE(taker.TakeImage(KIMCreateImage(30, 20, 24), nullptr));
  EXPECT_TRUE(view.Document().IsModified()) << "a pasted picture is new work";
  asked.clear();
  AnswerNextBox(IDNO, &asked);
  bool askedAgain = false;
  null_host::WhenIdle([&askedAgain] {
    askedAgain = true;
    SendDlgItemMessageW(GetActiveWindow(), IDNO, BM_CLICK, 0, 0);
  });
  EXPECT_TRUE(frame_->LoadPath(firstPath.c_str()));
  EXPECT_EQ(asked, LoadTextFilled(30387, {L"Untitled"}));
  EXPECT_EQ(view.FilePath(), firstPath);
  EXPECT_FALSE(askedAgain);
}

// A sound and a file that only claims to be a picture: the editor says it cannot open them;
// a missing file fails without a word. Either way the picture shown before is closed.
TEST_F(EditorFrameTest, FilesThatAreNoPictureAreRefused) {
  const fs::path sound = folder_ / "tone.wav";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/sox", {"-n", "-r", "8000", sound.string(), "synth", "0.1", "sine", "440"})
                .exit_code,
            0);
  const fs::path fake = folder_ / "fake.png";
  std::ofstream(fake) << "this is no picture at all";
  const std::wstring photo = kp::Utf8ToWide(Photo("photo.png").string());
  const struct {
    fs::path file;
    bool told;
  } cases[] = {{sound, true}, {fake, true}, {folder_ / "missing.png", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(frame_->LoadPath(photo.c_str()));
    std::wstring told;
    AnswerNextBox(IDOK, &told);
    EXPECT_EQ(frame_->View().OpenFile(kp::Utf8ToWide(c.file.string()).c_str()), E_FAIL) << c.file;
    EXPECT_EQ(told, c.told ? LoadText(30329) : L"") << c.file;
    EXPECT_FALSE(frame_->View().Document().IsOpen()) << c.file;
    EXPECT_EQ(frame_->View().FilePath(), L"") << c.file;
    if (!c.told) SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_NEW, 0);  // takes the waiting answer
  }
}

// The frame is a drop target of its own for its life: a picture dropped beside the view, on
// the tool column or the status bar, opens as on the view, and files the editor does not
// edit are refused there too.
TEST_F(EditorFrameTest, PicturesDroppedBesideTheViewOpen) {
  const MediaLayer media(frame_);
  ASSERT_TRUE(media.Ready());
  const fs::path notes = folder_ / "notes.txt";
  std::ofstream(notes) << "no picture";
  const fs::path photo = Photo("dropped.png");
  const HWND window = frame_->GetSafeHwnd();
  EXPECT_EQ(frame_->DropTarget().RegisteredWindow(), window);
  EXPECT_EQ(RegisterDragDrop(window, &frame_->DropTarget()), DRAGDROP_E_ALREADYREGISTERED);
  const auto middleOf = [](HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  CKluEditorFrameDropTarget& target = frame_->DropTarget();
  for (const HWND beside : {frame_->ToolColumn().GetSafeHwnd(), frame_->StatusBar().GetSafeHwnd()}) {
    frame_->View().CloseDocument();
    EXPECT_EQ(DragAndDropAt(target, FileData({notes, folder_}).Get(), middleOf(beside)),
              DropEffects(DROPEFFECT_NONE, DROPEFFECT_NONE));
    EXPECT_FALSE(frame_->View().Document().IsOpen());
    EXPECT_EQ(DragAndDropAt(target, FileData({notes, photo}).Get(), middleOf(beside)),
              DropEffects(DROPEFFECT_COPY, DROPEFFECT_COPY));
    EXPECT_EQ(frame_->View().FilePath(), photo.wstring());
    EXPECT_EQ(frame_->View().DocumentSize().cx, 320);
  }
  frame_.reset();
  EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
}

// Escape pressed while the file loads cancels it without a message; other keys pressed
// meanwhile are dropped rather than acted on afterwards.
TEST_F(EditorFrameTest, EscapeCancelsTheLoadAndOtherKeysAreDropped) {
  const std::wstring photo = kp::Utf8ToWide(Photo("photo.png").string());
  CKluEditorView& view = frame_->View();
  bool told = false;
  null_host::WhenIdle([&told] {
    told = true;
    SendDlgItemMessageW(GetActiveWindow(), IDOK, BM_CLICK, 0, 0);
  });
  PostMessageW(view.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(view.OpenFile(photo.c_str()), kLoadCancelled);
  EXPECT_FALSE(view.Document().IsOpen());

  PostMessageW(view.GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageW(view.GetSafeHwnd(), WM_KEYUP, VK_RIGHT, 1);
  EXPECT_EQ(view.OpenFile(photo.c_str()), S_OK);
  MSG left{};
  EXPECT_FALSE(PeekMessageW(&left, view.GetSafeHwnd(), WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_TRUE(view.Document().IsOpen());
  EXPECT_FALSE(told);
}

// Reload is offered for a changed picture that has its file; it asks, and Yes reads the file
// as it now stands.
TEST_F(EditorFrameTest, ReloadAsksAndReadsTheFileAgain) {
  const fs::path photo = Photo("photo.png");
  CKluEditorView& view = frame_->View();
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(photo.string()).c_str()));
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_RELOAD), 0) << "nothing changed";
  view.Document().SetDocumentModified(true);
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_RELOAD), 1);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "xc:red", photo.string()}).exit_code, 0);

  std::wstring asked;
  AnswerNextBox(IDNO, &asked);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RELOAD, 0);
  EXPECT_EQ(asked, LoadText(30386));
  EXPECT_EQ(view.DocumentSize().cx, 320);
  EXPECT_TRUE(view.Document().IsModified());

  AnswerNextBox(IDYES, nullptr);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RELOAD, 0);
  EXPECT_EQ(view.DocumentSize().cx, 64);
  EXPECT_EQ(view.DocumentSize().cy, 48);
  EXPECT_FALSE(view.Document().IsModified());

  CKluCoordinator::ImageTaker& taker = *frame_;
  ASSERT_TRUE(taker.TakeImage(KIMCreateImage(30, 20, 24), nullptr));
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_RELOAD), 0) << "a changed picture without a file";
}

// The new-image command makes a blank picture of the dialog's size as new work.
TEST_F(EditorFrameTest, NewImageOfTheDialogsSize) {
  KbaSaveRegIntW(L"Dialogs\\Editor\\New", L"Width", 120, 0);
  KbaSaveRegIntW(L"Dialogs\\Editor\\New", L"Height", 90, 0);
  null_host::WhenIdle([] { SendDlgItemMessageW(GetActiveWindow(), IDOK, BM_CLICK, 0, 0); });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_NEW, 0);
  CKluEditorView& view = frame_->View();
  ASSERT_TRUE(view.Document().IsOpen());
  EXPECT_EQ(view.DocumentSize().cx, 120);
  EXPECT_EQ(view.DocumentSize().cy, 90);
  EXPECT_TRUE(view.Document().IsModified());
  EXPECT_EQ(view.FilePath(), L"");
}

// The open command opens the file chosen in the open dialog.
TEST_F(EditorFrameTest, OpensTheFileChosenInTheOpenDialog) {
  const std::wstring photo = kp::Utf8ToWide(Photo("chosen.png").string());
  null_host::WhenIdle([&photo] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, kFileNameId, photo.c_str());
    SetFocus(GetDlgItem(dialog, kFileNameId));
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_OPEN, 0);
  EXPECT_EQ(frame_->View().FilePath(), photo);
  EXPECT_TRUE(frame_->View().Document().IsOpen());
  EXPECT_FALSE(frame_->View().Document().IsModified());
}

// While the editor's tab stands behind another, nothing checks the open file; once the tab
// is shown again, the next check asks about the change made meanwhile.
TEST_F(EditorFrameTest, TheOutsideChangeCheckWaitsWhileTheTabIsHidden) {
  const fs::path photo = Photo("photo.png");
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(photo.string()).c_str()));
  const HWND view = frame_->View().GetSafeHwnd();
  SendMessageW(view, kModuleHidden, 0, 0);
  null_host::AdvanceClock(1000);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "320x240", "xc:red", photo.string()}).exit_code, 0);
  std::wstring asked;
  AnswerNextBox(IDNO, &asked);
  null_host::AdvanceClock(3000);
  EXPECT_EQ(asked, L"") << "asked while the tab was hidden";
  SendMessageW(view, kModuleShown, 0, 0);
  null_host::AdvanceClock(1000);
  EXPECT_EQ(asked, LoadText(30350));
}

// The next and previous commands walk the open file's folder in its order, past files the
// editor does not load; deleting the file shown moves on to the next picture, or else to the
// previous, and the last one deleted closes the document.
TEST_F(EditorFrameTest, WalksTheFoldersPicturesAndMovesOnAfterADelete) {
  const MediaLayer media(frame_);
  ASSERT_TRUE(media.Ready());
  const std::wstring a = kp::Utf8ToWide(Photo("a.png").string());
  const std::wstring b = kp::Utf8ToWide(Photo("b.png", "gradient:red-blue").string());
  kelvo::test::WriteFileBytes(folder_ / "b.txt", "notes");
  const std::wstring c = kp::Utf8ToWide(Photo("c.png", "xc:gray").string());
  CKluEditorView& view = frame_->View();
  const HWND window = frame_->GetSafeHwnd();
  ASSERT_TRUE(frame_->LoadPath(b.c_str()));
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_NEXT), 1);
  SendMessageW(window, WM_COMMAND, IDM_EDITOR_NEXT, 0);
  EXPECT_EQ(view.FilePath(), c);
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_NEXT), 0) << "c.png is the last picture";
  SendMessageW(window, WM_COMMAND, IDM_EDITOR_PREV, 0);
  SendMessageW(window, WM_COMMAND, IDM_EDITOR_PREV, 0);
  EXPECT_EQ(view.FilePath(), a);
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_PREV), 0);
  SendMessageW(window, WM_COMMAND, IDM_EDITOR_NEXT, 0);
  EXPECT_EQ(view.FilePath(), b);

  for (const std::wstring& after : {c, a, std::wstring()}) {
    ConfirmNextDelete(nullptr);
    SendMessageW(window, WM_COMMAND, IDM_GLOBAL_DELETEFILE, 0);
    null_host::PumpMessages();
    EXPECT_EQ(view.FilePath(), after);
    EXPECT_EQ(view.Document().IsOpen(), !after.empty());
  }
}

// Move to puts the open file into the folder chosen in the move dialog (made when missing)
// and goes on with the next picture of the folder it left.
TEST_F(EditorFrameTest, MovesTheFileToAChosenFolderAndGoesOnWithTheNext) {
  const MediaLayer media(frame_);
  ASSERT_TRUE(media.Ready());
  const fs::path moving = Photo("a.png");
  const std::wstring next = kp::Utf8ToWide(Photo("b.png", "xc:gray").string());
  const fs::path target = folder_ / "kept" / "here";
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(moving.string()).c_str()));
  EXPECT_EQ(frame_->View().QueryCommandState(IDM_GLOBAL_MOVETO), 1);
  const std::wstring typed = kp::Utf8ToWide(target.string());
  null_host::WhenIdle([typed] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CCopyMoveToDlg::kTargetId, typed.c_str());
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_MOVETO, 0);
  null_host::PumpMessages();
  EXPECT_FALSE(fs::exists(moving));
  EXPECT_TRUE(fs::exists(target / "a.png"));
  EXPECT_EQ(frame_->View().FilePath(), next);
  EXPECT_FALSE(frame_->View().Document().IsModified());
}

// With "AutoAssign" on, a picture without a profile takes the sRGB profile as it opens,
// without an undo step or a change to save; saved after a change, the file carries it. Off, the
// picture opens as it is.
TEST_F(EditorFrameTest, AssignsTheSrgbProfileAsThePictureOpensOnlyWhenAsked) {
  const fs::path photo = Photo("plain.png");
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-all=", photo.string()}).exit_code,
            0);
  CKluEditorView& view = frame_->View();
  for (const BOOL on : {FALSE, TRUE}) {
    KbaSaveRegBOOLW(L"Preferences\\ICM", L"AutoAssign", on, 0);
    ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(photo.string()).c_str()));
    int size = 0;
    EXPECT_EQ(KimICMGetImageICCProfile(view.Document().ExtendedDataImage(), size) != nullptr, on == TRUE) << on;
    EXPECT_FALSE(view.Document().IsModified()) << on;
    EXPECT_EQ(view.Document().UndoReach(), 0) << on;
  }
  view.Document().SetDocumentModified(true);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SAVE, 0);
  const auto described = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-ICC_Profile:ProfileDescription", photo.string()});
  EXPECT_NE(described.out.find("sRGB"), std::string::npos) << described.out << described.err;
}

// The new-image dialog's clipboard answer opens the clipboard's picture as new work; a
// clipboard without one tells the user and leaves the editor as it was.
TEST_F(EditorFrameTest, NewImageFromTheClipboard) {
  const auto answerFromClipboard = [] {
    null_host::WhenIdle(
        [] { SendDlgItemMessageW(GetActiveWindow(), CEditorNewDlg::kFromClipboard, BM_CLICK, 0, 0); });
  };
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  constexpr int kWidth = 5, kHeight = 3, kStride = 16;  // rows of 24-bit pixels padded to 4 bytes
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, 0, 0, 0, 0, 0, 0};
  const HGLOBAL block = GlobalAlloc(GHND, sizeof header + kStride * kHeight);
  std::memcpy(GlobalLock(block), &header, sizeof header);
  GlobalUnlock(block);
  ASSERT_TRUE(SetClipboardData(CF_DIB, block));
  CloseClipboard();
  answerFromClipboard();
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_NEW, 0);
  CKluEditorView& view = frame_->View();
  ASSERT_TRUE(view.Document().IsOpen());
  EXPECT_EQ(view.DocumentSize().cx, kWidth);
  EXPECT_EQ(view.DocumentSize().cy, kHeight);
  EXPECT_TRUE(view.Document().IsModified());

  view.Document().SetDocumentModified(false);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  std::wstring told;
  null_host::WhenIdle([] {
    // The button is off without a picture on the clipboard: the answer comes as a command.
    SendMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CEditorNewDlg::kFromClipboard, BN_CLICKED), 0);
  });
  AnswerNextBox(IDOK, &told);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_NEW, 0);
  EXPECT_EQ(told, LoadText(30443));
  EXPECT_EQ(view.DocumentSize().cx, kWidth) << "the picture shown stays";
}

// Save on a file that cannot be written asks for another name through the save dialog.
TEST_F(EditorFrameTest, SavingAReadOnlyFileAsksForAnotherName) {
  const fs::path photo = Photo("locked.png");
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(photo.string()).c_str()));
  fs::permissions(photo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::wstring proposed;
  null_host::WhenIdle([&proposed] {
    const HWND dialog = GetActiveWindow();
    wchar_t name[MAX_PATH] = {};
    GetDlgItemTextW(dialog, kFileNameId, name, MAX_PATH);
    proposed = name;
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    if (IsWindow(dialog)) SendDlgItemMessageW(dialog, IDNO, BM_CLICK, 0, 0);  // the save's own question instead
  });
  frame_->View().Document().SetDocumentModified(true);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SAVE, 0);
  EXPECT_NE(proposed.find(L"locked"), std::wstring::npos) << "the save dialog proposes the file";
  EXPECT_TRUE(frame_->View().Document().IsModified()) << "cancelled: nothing was written";
}

// The rebar button of the command, or null.
HWND BarButton(CKluEditorReBar& bar, UINT command) {
  std::pair<UINT, HWND> search{command, nullptr};
  EnumChildWindows(
      bar.GetSafeHwnd(),
      [](HWND child, LPARAM found) {
        auto* wanted = reinterpret_cast<std::pair<UINT, HWND>*>(found);
        if (static_cast<UINT>(GetDlgCtrlID(child)) != wanted->first || !IsWindowVisible(child)) return TRUE;
        wanted->second = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.second;
}

// A press and release on the arrow part of the combo button, once the keys are queued for the
// menu it opens.
void PressArrow(HWND button, std::vector<UINT> keys) {
  for (const UINT key : keys) {
    null_host::WhenIdle([key] {
      kp::ui::InjectKey(key, true);
      kp::ui::InjectKey(key, false);
    });
  }
  RECT place{};
  GetWindowRect(button, &place);
  const POINT arrow{place.right - 3, (place.top + place.bottom) / 2};
  null_host::MouseDown(arrow);
  null_host::MouseUp(arrow);
  null_host::PumpMessages();
}

// The undo button's arrow opens the menu of steps; the second item undoes two steps at once,
// and the redo list then names them.
TEST_F(EditorFrameTest, TheUndoButtonsMenuUndoesTheChosenNumberOfSteps) {
  ASSERT_TRUE(frame_->LoadPath(Photo("steps.png").wstring().c_str()));
  CKluImageDocument& document = frame_->View().Document();
  for (const wchar_t* title : {L"First", L"Second", L"Third"}) {
    CKluImageDocument::EditTransaction* edit = nullptr;
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_Selection), S_OK);
    ASSERT_EQ(document.InvertSelection(edit), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, title), S_OK);
  }
  std::vector<std::wstring> names;
  frame_->GetUndoList(names);
  ASSERT_EQ(names, (std::vector<std::wstring>{L"Third", L"Second", L"First"}));

  const HWND undo = BarButton(frame_->ReBar(), IDM_EDITOR_UNDO);
  ASSERT_NE(undo, nullptr);
  PressArrow(undo, {VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(document.UndoReach(), 1);
  frame_->GetRedoList(names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Second", L"Third"}));
}

// The multi-filter button's arrow lists the stored filter presets by name after the last used
// settings; until the editor runs filters, every item stays greyed.
TEST_F(EditorFrameTest, TheMultiFilterButtonListsTheStoredPresets) {
  SavePresetEntry(kFilterPresetKey, 0, StoredPreset{L"Vivid", L"Preset0"});
  SavePresetEntry(kFilterPresetKey, 1, StoredPreset{L"Calm", L"Preset1"});
  SavePresetCount(kFilterPresetKey, 2);
  const HWND multiFilter = BarButton(frame_->ReBar(), IDM_GLOBAL_MULTIFILTER);
  ASSERT_NE(multiFilter, nullptr);
  std::vector<std::wstring> shown;
  bool allGreyed = true;
  null_host::WhenIdle([&] {
    const HWND level = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr);
    const auto* popup = static_cast<const CExtMenuPopup*>(CWnd::FromHandlePermanent(level));
    for (int i = 0; popup != nullptr && i < popup->ItemCount(); ++i) {
      shown.push_back(popup->Item(i).pszText);
      allGreyed = allGreyed && popup->Item(i).bGrayed;
    }
  });
  PressArrow(multiFilter, {VK_ESCAPE});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], L"Calm");
  EXPECT_EQ(shown[2], L"Vivid");
  EXPECT_TRUE(allGreyed);
}

// A popup menu about to open reaches the view through the frame: the presets' placeholder
// becomes the last used settings and the stored presets, and a popup holding only the plug-in
// settings command gets the scanner's plug-ins in their category above it.
TEST_F(EditorFrameTest, PopupMenusAreFilledThroughTheFrame) {
  SavePresetEntry(kFilterPresetKey, 0, StoredPreset{L"Vivid", L"Preset0"});
  SavePresetCount(kFilterPresetKey, 1);
  KbaSaveRegStringW(L"PlugIns\\FileCache\\FilterPath1", L"Path", L"/p/a.8bf", 0);
  KbaSaveRegBOOLW(L"PlugIns\\FileCache\\FilterPath1", L"LoadResult", TRUE, 0);
  KbaSaveRegIntW(L"PlugIns\\FileCache\\FilterPath1", L"FilterCount", 1, 0);
  KbaSaveRegStringW(L"PlugIns\\FileCache\\FilterPath1", L"FilterCategory1", L"Distort", 0);
  KbaSaveRegStringW(L"PlugIns\\FileCache\\FilterPath1", L"FilterName1", L"Twirl", 0);
  KbaSaveRegIntW(L"PlugIns\\FileCache", L"FilterFileCount", 1, 0);
  const struct {
    UINT only;  // the popup's one item before it opens
    std::vector<std::wstring> texts;
  } cases[] = {{ID_FILTER_PRESET_PLACEHOLDER, {LoadText(31107), L"Vivid"}},
               {kPlugInSettingsCommand, {L"Distort", L"", L"Plug-in settings"}}};
  for (const auto& c : cases) {
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, c.only, L"Plug-in settings");
    ::SendMessageW(frame_->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t text[100] = {};
      GetMenuStringW(menu, i, text, 100, MF_BYPOSITION);
      std::wstring shown = text;
      texts.push_back(shown.substr(0, shown.find(L'\t')));
    }
    EXPECT_EQ(texts, c.texts) << c.only;
    DestroyMenu(menu);
  }
}

// The plug-in settings command asks for the preferences at the page of the plug-in folders.
TEST_F(EditorFrameTest, ThePlugInSettingsCommandOpensThePreferencesAtThePlugInFolders) {
  static std::vector<UINT> asked;
  asked.clear();
  SetPreferencesOpener([](CWnd*, UINT startTemplate) -> INT_PTR {
    asked.push_back(startTemplate);
    return IDCANCEL;
  });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kPlugInSettingsCommand, 0);
  SetPreferencesOpener(nullptr);
  EXPECT_EQ(asked, std::vector<UINT>{kPlugInFoldersPage});
}

// ImageMagick's picture of the photo in another colour model.
fs::path Converted(const fs::path& photo, const std::string& colourSpace, const fs::path& file) {
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {photo.string(), "-colorspace", colourSpace, file.string()})
                .exit_code,
            0);
  return file;
}

// A file in a colour model other than grey, palette or RGB (here CMYK and CIE Lab, as
// ImageMagick writes them) says so once it opens; a JPEG's YCbCr and grey do not.
TEST_F(EditorFrameTest, NoticesOfColourModelsOtherThanRgb) {
  const fs::path photo = Photo("photo.png");
  const struct {
    fs::path file;
    bool told;
  } cases[] = {{Converted(photo, "CMYK", folder_ / "print.jpg"), true},
               {Converted(photo, "Lab", folder_ / "lab.tif"), true},
               {Converted(photo, "sRGB", folder_ / "camera.jpg"), false},
               {Converted(photo, "Gray", folder_ / "grey.png"), false}};
  for (const auto& c : cases) {
    const std::wstring path = kp::Utf8ToWide(c.file.string());
    std::vector<std::wstring> notices;
    if (c.told) AnswerNextNotices(1, &notices);
    ASSERT_TRUE(frame_->LoadPath(path.c_str())) << c.file;
    EXPECT_EQ(notices, c.told ? std::vector<std::wstring>{LoadTextFilled(31692, {path})} : std::vector<std::wstring>{})
        << c.file;
  }
}

// The metadata bits need no file: a photo with a GPS position (written by exiftool) has the
// GPS bit from its file and as a picture handed over; no reader gives the camera's autofocus
// records yet, so their bit stays clear.
TEST_F(EditorFrameTest, TheGpsBitFollowsThePicturesPosition) {
  const fs::path plain = Converted(Photo("photo.png"), "sRGB", folder_ / "plain.jpg");
  const fs::path placed = folder_ / "placed.jpg";
  fs::copy_file(plain, placed);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-GPSLatitude=48.137",
                                                          "-GPSLatitudeRef=N", "-GPSLongitude=11.575",
                                                          "-GPSLongitudeRef=E", placed.string()})
                .exit_code,
            0);
  CKluEditorView& view = frame_->View();
  constexpr unsigned kMetadataBits = CKluEditorView::kHasFocusPoints | CKluEditorView::kHasGpsPosition;
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(placed.string()).c_str()));
  EXPECT_EQ(view.Capabilities() & kMetadataBits, CKluEditorView::kHasGpsPosition);
  ASSERT_TRUE(frame_->LoadPath(kp::Utf8ToWide(plain.string()).c_str()));
  EXPECT_EQ(view.Capabilities() & kMetadataBits, 0u);

  const HIMAGE handed = KimLoadImageFromFileW(kp::Utf8ToWide(placed.string()).c_str(), 0, 0, 0x2020FFFF, nullptr,
                                              nullptr, nullptr);
  ASSERT_NE(handed, 0u);
  ASSERT_EQ(view.OpenImage(handed, nullptr), S_OK);
  EXPECT_EQ(view.Capabilities() & kMetadataBits, CKluEditorView::kHasGpsPosition) << "without a file";
  view.Document().MarkSaved();
}

// The commands whose modules are still to come stay greyed through the frame's menus while the
// picture gives them their capability: the RAW converter's hand-off with an unchanged DNG file.
TEST_F(EditorFrameTest, CommandsWaitingForTheirModulesStayGreyed) {
  KELVO_NEED_CORPORA();
  constexpr UINT kHandToRawConverter = 10369;
  const fs::path dng = kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng";
  const struct {
    fs::path file;
    unsigned capability;
    std::vector<UINT> commands;
  } cases[] = {{dng, CKluEditorView::kCanHandToRawConverter, {kHandToRawConverter}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(frame_->LoadPath(c.file.wstring().c_str())) << c.file;
    ASSERT_NE(frame_->View().Capabilities() & c.capability, 0u) << c.file;
    const HMENU menu = CreatePopupMenu();
    for (const UINT id : c.commands) AppendMenuW(menu, MF_STRING, id, L"Waiting");
    ::SendMessageW(frame_->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    for (const UINT id : c.commands) {
      EXPECT_NE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
      EXPECT_EQ(frame_->View().QueryCommandState(id), 0) << id;
    }
    DestroyMenu(menu);
  }
}

// A signed photo opens without a word; once a byte of it changed after the signing, its
// signature no longer verifies and the editor says so. The certificates come from the
// reference tool at test time.
TEST_F(EditorFrameTest, NoticesOfASignatureThatDoesNotVerify) {
  const fs::path pki = folder_ / "pki";
  fs::create_directories(pki);
  const auto made = kelvo::test::RunProgram(
      "/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(), pki.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const fs::path store = fs::path(std::getenv("XDG_DATA_HOME")) / "kelvo";
  fs::create_directories(store / "certs");
  fs::create_directories(store / "anchors");
  fs::copy_file(pki / "signer.p12", store / "certs" / "signer.p12", fs::copy_options::overwrite_existing);
  fs::copy_file(pki / "ca.crl", store / "certs" / "root.crl", fs::copy_options::overwrite_existing);
  fs::copy_file(pki / "ca.pem", store / "anchors" / "root.pem", fs::copy_options::overwrite_existing);
  KimCertificateBuffer* certificates = KimDSCreateCertificateBuffer();
  ASSERT_NE(KimDSEnumCertificates(nullptr, certificates), 0);
  KimCertificate* signer = KimDSGetCertificateByID(0, certificates);
  ASSERT_NE(signer, nullptr);
  const fs::path photo = Converted(Photo("photo.png"), "sRGB", folder_ / "signed.jpg");
  const std::wstring path = kp::Utf8ToWide(photo.string());
  EXPECT_EQ(KimDSAddSignature(path.c_str(), signer), 1);
  KimDSFreeCertificate(signer);
  KimDSDeleteCertificateBuffer(certificates);

  ASSERT_TRUE(frame_->LoadPath(path.c_str())) << "opens without a notice";
  frame_->View().CloseDocument();
  // One value of the quantisation table changes: the photo still reads, its bytes differ.
  std::string bytes = kelvo::test::ReadFileBytes(photo);
  const size_t table = bytes.rfind("\xFF\xDB");  // the last table: no signature byte
  ASSERT_NE(table, std::string::npos);
  bytes[table + 10] = static_cast<char>(bytes[table + 10] ^ 1);
  kelvo::test::WriteFileBytes(photo, bytes);
  std::vector<std::wstring> notices;
  AnswerNextNotices(1, &notices);
  ASSERT_TRUE(frame_->LoadPath(path.c_str()));
  EXPECT_EQ(notices, std::vector<std::wstring>{LoadText(31669)});
}

}  // namespace

namespace {

// The file the frame's folder walk stands at, or "" when it walks none.
std::wstring BrowsedFile(CKluEditor& frame) {
  wchar_t path[MAX_PATH] = {};
  return frame.GetBrowsedFile(path, MAX_PATH) ? path : L"";
}

// The shell's ways into the frame's folder walk: a file opened in its folder is walked from
// there (a file that does not open walks nothing), and a source file handed over names the
// document and moves the walk to its folder, or stops it for none.
TEST_F(EditorFrameTest, TheFolderWalkStartsAtTheFileOpenedOrHandedOver) {
  const MediaLayer media(frame_);
  ASSERT_TRUE(media.Ready());
  const std::wstring first = Photo("a.png").wstring(), second = Photo("b.png").wstring();
  const std::wstring third = Photo("c.png").wstring();
  EXPECT_EQ(BrowsedFile(*frame_), L"");
  EXPECT_FALSE(frame_->OpenFileInFolder((folder_ / "missing.png").wstring().c_str(), nullptr));
  EXPECT_EQ(BrowsedFile(*frame_), L"");
  ASSERT_TRUE(frame_->OpenFileInFolder(second.c_str(), nullptr));
  EXPECT_EQ(BrowsedFile(*frame_), second);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_NEXT, 0);
  EXPECT_EQ(frame_->View().FilePath(), third);
  EXPECT_EQ(BrowsedFile(*frame_), third);

  frame_->SetSourceFile(first.c_str(), FALSE);
  EXPECT_EQ(frame_->View().FilePath(), first);
  EXPECT_EQ(BrowsedFile(*frame_), third) << "the walk stays where it was";
  frame_->SetSourceFile(first.c_str(), TRUE);
  EXPECT_EQ(BrowsedFile(*frame_), first);
  frame_->SetSourceFile(nullptr, TRUE);
  EXPECT_EQ(frame_->View().FilePath(), L"");
  EXPECT_EQ(BrowsedFile(*frame_), L"");
}

// A folder's item handed over opens its file and walks from there; no item opens nothing.
TEST_F(EditorFrameTest, AnItemOpensItsFileAndWalksItsFolder) {
  const MediaLayer media(frame_);
  ASSERT_TRUE(media.Ready());
  Photo("a.png");
  const std::wstring second = Photo("b.png").wstring(), third = Photo("c.png").wstring();
  EXPECT_FALSE(frame_->OpenItem(nullptr, nullptr));
  EXPECT_EQ(BrowsedFile(*frame_), L"");
  IKdaItem* item = KdaCreateShellItem(GetAppMediaContext(), second.c_str(), 0);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(frame_->OpenItem(item, nullptr));
  item->Release();
  EXPECT_EQ(frame_->View().FilePath(), second);
  EXPECT_EQ(BrowsedFile(*frame_), second);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_NEXT, 0);
  EXPECT_EQ(frame_->View().FilePath(), third);
}

// The brushes take the option bar's values once the bars exist, a value typed into a spin, a
// blend mode chosen, the colour button's picking, the clone's aligned box and the effect brush's
// effect and strength; the selection brush's mode buttons switch its mode and show it.
TEST_F(EditorFrameTest, TheBrushesOptionControlsReachTheirTools) {
  ASSERT_TRUE(frame_->LoadPath(Photo("brush.png").wstring().c_str()));
  CKluEditorView& view = frame_->View();
  CKluEditorReBar& bar = frame_->ReBar();
  constexpr UINT kSolidBrushCommand = 10462, kSelectionBrushCommand = 10332;
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kSolidBrushCommand, 0);
  auto* solid = static_cast<CKluEditorTool_SolidBrush*>(view.CurrentTool());
  ASSERT_EQ(view.GetCurrentToolId(), 14);
  EXPECT_EQ(solid->Settings().diameter, 75);
  EXPECT_EQ(solid->Settings().flow, 50);
  EXPECT_EQ(solid->Settings().blur, 33);
  EXPECT_EQ(solid->Settings().spacing, 20);
  EXPECT_EQ(solid->Colour(), RGB(255, 102, 0));

  const SExtToolBarItem* diameter = bar.FindItem(10311, CKluEditorReBar::kOptionBar);
  ASSERT_NE(diameter, nullptr);
  auto* spin = dynamic_cast<CThemeSpin*>(diameter->control.get());
  ASSERT_NE(spin, nullptr);
  SetWindowTextW(spin->GetEditWindow(), L"33");
  null_host::PumpMessages();
  EXPECT_EQ(solid->Settings().diameter, 33);

  // A control's value set and its notification sent to the frame as the control sends it.
  const auto change = [&](int id, int value, int code) {
    bar.SetValue(id, value, CKluEditorReBar::kOptionBar);
    const SExtToolBarItem* item = bar.FindItem(id, CKluEditorReBar::kOptionBar);
    const HWND control = item->window != nullptr ? item->window : item->control->GetSafeHwnd();
    SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
  };
  change(10312, 3, CBN_SELENDOK);
  EXPECT_EQ(solid->BlendMode(), 3);

  SendMessageW(view.GetSafeHwnd(), 0x807E, 10315, 0);
  EXPECT_EQ(solid->PickMode(), 1);
  SendMessageW(view.GetSafeHwnd(), 0x807F, 10315, 0);
  EXPECT_EQ(solid->PickMode(), 0);
  bar.SetPickColor(10315, RGB(1, 2, 3));
  SendMessageW(view.GetSafeHwnd(), 0x807D, 10315, 0);
  EXPECT_EQ(solid->Colour(), RGB(1, 2, 3));

  constexpr UINT kCloneCommand = 10447;
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kCloneCommand, 0);
  auto* clone = static_cast<CKluEditorTool_Clone*>(view.CurrentTool());
  ASSERT_EQ(view.GetCurrentToolId(), 7);
  EXPECT_EQ(clone->Settings().spacing, 13);
  EXPECT_EQ(clone->Aligned(), 1);
  change(10146, 0, BN_CLICKED);
  EXPECT_EQ(clone->Aligned(), 0);
  change(10149, 2, CBN_SELENDOK);
  EXPECT_EQ(clone->BlendMode(), 2);

  // The effect chosen shows its own strength; sharpening's slider stops at 0.
  constexpr UINT kEffectBrushCommand = 10450;
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kEffectBrushCommand, 0);
  auto* effect = static_cast<CKluEditorTool_EffectBrush*>(view.CurrentTool());
  ASSERT_EQ(view.GetCurrentToolId(), 19);
  change(10176, -30, EN_CHANGE);
  EXPECT_EQ(effect->Strength(), -30);
  change(10172, 4, CBN_SELCHANGE);
  EXPECT_EQ(effect->EffectMode(), 4);
  EXPECT_EQ(effect->Strength(), 20) << "sharpening's own strength";
  change(10176, -30, EN_CHANGE);
  EXPECT_EQ(effect->Strength(), 0) << "sharpening's slider starts at 0";
  change(10172, 0, CBN_SELCHANGE);
  EXPECT_EQ(effect->Strength(), -30) << "brightness's strength again";

  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kSelectionBrushCommand, 0);
  auto* selection = static_cast<CKluEditorTool_SelectionBrush*>(view.CurrentTool());
  ASSERT_EQ(view.GetCurrentToolId(), 22);
  EXPECT_EQ(view.QueryCommandCheck(IDM_EDITOR_SELECTIONBRUSH_ADD), 1);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTIONBRUSH_SUBTRACT, 0);
  EXPECT_EQ(selection->Mode(), 2);
  EXPECT_FLOAT_EQ(selection->DabValue(), 0.0f);
  EXPECT_EQ(view.QueryCommandCheck(IDM_EDITOR_SELECTIONBRUSH_ADD), 0);
  EXPECT_EQ(view.QueryCommandCheck(IDM_EDITOR_SELECTIONBRUSH_SUBTRACT), 1);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kSolidBrushCommand, 0);
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_SELECTIONBRUSH_ADD), 0) << "only with the selection brush";
}

// A value the option bar holds but never sent reaches its tool once the next picture opens; with
// no tool current the run of every value makes the zoom tool current.
TEST_F(EditorFrameTest, APictureOpeningGivesTheToolsTheOptionBarsValues) {
  CKluEditorView& view = frame_->View();
  CKluEditorReBar& bar = frame_->ReBar();
  ASSERT_TRUE(frame_->LoadPath(Photo("first.png").wstring().c_str()));
  constexpr UINT kSolidBrushCommand = 10462, kSolidBrushBlend = 10312;
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kSolidBrushCommand, 0);
  auto* solid = static_cast<CKluEditorTool_SolidBrush*>(view.CurrentTool());
  ASSERT_EQ(view.GetCurrentToolId(), 14);
  const int blend = solid->BlendMode();
  bar.SetValue(kSolidBrushBlend, blend + 2, CKluEditorReBar::kOptionBar);
  ASSERT_EQ(solid->BlendMode(), blend) << "the bar's own write sends nothing";
  // The red-eye tool's target colour likewise, though its tool is not current.
  constexpr int kRedEyeTool = 6, kRedEyeColour = 10269;
  constexpr COLORREF kTarget = RGB(12, 200, 99);
  auto* redEye = static_cast<CKluEditorTool_RER*>(view.GetToolById(kRedEyeTool));
  ASSERT_NE(redEye->Brush().colour, kTarget);
  bar.SetPickColor(kRedEyeColour, kTarget);
  // And the crop tool's snap box.
  constexpr int kCropTool = 3, kCropSnap = 10163;
  const CKluEditorTool* crop = view.GetToolById(kCropTool);
  ASSERT_FALSE(crop->IsSnapActive());
  bar.SetValue(kCropSnap, 1, CKluEditorReBar::kOptionBar);
  ASSERT_TRUE(bar.IsChecked(kCropSnap));
  ASSERT_TRUE(frame_->LoadPath(Photo("second.png").wstring().c_str()));
  EXPECT_EQ(view.GetCurrentToolId(), 14);
  EXPECT_EQ(solid->BlendMode(), blend + 2);
  EXPECT_EQ(redEye->Brush().colour, kTarget);
  EXPECT_TRUE(crop->IsSnapActive());

  ASSERT_EQ(view.SelectTool(0, kSelectNormal), 1);
  ASSERT_EQ(view.CurrentTool(), nullptr);
  view.ApplyOptionSetting(-1);
  EXPECT_EQ(view.GetCurrentToolId(), 1);
}

// The middle of the picture in the view as 0xRRGGBB, read from the window.
uint32_t ViewMiddle(CKluEditorView& view) {
  null_host::PumpMessages();
  const RECT image = view.GetImageRectInclusive(view.DocumentSize(), nullptr);
  const int x = (image.left + image.right) / 2, y = (image.top + image.bottom) / 2;
  const KimImageRef pixel(KIMCreateImage(1, 1, 24));
  {
    const kp::gdi::BitmapDC target(KIMGetBitmap(pixel.Get()));
    const HDC window = GetDC(view.GetSafeHwnd());
    BitBlt(target.Get(), 0, 0, 1, 1, window, x, y, SRCCOPY);
    ReleaseDC(view.GetSafeHwnd(), window);
  }
  const BYTE* p = KIMGetBits(pixel.Get());
  return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// The mask bar's display mode reaches the picture: "the mask alone" shows a whole selection
// white over a grey picture; a picture opened after it shows the selection plainly again, the
// combo at its first entry.
TEST_F(EditorFrameTest, TheMaskBarsDisplayModeShowsTheSelectionUntilTheNextPicture) {
  CKluEditorView& view = frame_->View();
  CKluEditorReBar& bar = frame_->ReBar();
  constexpr int kMaskMode = 10224, kMaskAlone = 3;
  constexpr uint32_t kWhite = 0xFFFFFF;
  ASSERT_TRUE(frame_->LoadPath(Photo("grey.png", "gradient:#707070-#a8a8a8").wstring().c_str()));
  // Without the marching ants' timer the view's drawing comes to rest between the reads.
  view.HideSelectionOutline(0);
  EXPECT_EQ(bar.GetValue(kMaskMode, CKluEditorReBar::kMaskBar), 0);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTALL, 0);
  const uint32_t grey = ViewMiddle(view);
  ASSERT_NE(grey, kWhite);
  bar.SetValue(kMaskMode, kMaskAlone, CKluEditorReBar::kMaskBar);
  const SExtToolBarItem* combo = bar.FindItem(kMaskMode, CKluEditorReBar::kMaskBar);
  ASSERT_NE(combo, nullptr);
  const HWND control = combo->window != nullptr ? combo->window : combo->control->GetSafeHwnd();
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kMaskMode, CBN_SELENDOK), reinterpret_cast<LPARAM>(control));
  EXPECT_EQ(view.MaskMode(), kMaskAlone);
  EXPECT_EQ(ViewMiddle(view), kWhite);

  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_DESELECT, 0);
  ASSERT_TRUE(frame_->LoadPath(Photo("grey2.png", "gradient:#707070-#a8a8a8").wstring().c_str()));
  EXPECT_EQ(view.MaskMode(), 0);
  EXPECT_EQ(bar.GetValue(kMaskMode, CKluEditorReBar::kMaskBar), 0);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTALL, 0);
  EXPECT_EQ(ViewMiddle(view), grey);
}

}  // namespace

namespace {

// The crop behaviour combo box of the real option bar: at first start it holds the built-ins,
// the default presets and the custom item; choosing the image's ratio on a 320 x 240 photo
// gives 4:3 in the fields and fits the rectangle to it; a 3:2 preset fits it to 3:2 and the
// swap button turns it to 2:3 as a tool-state step.
TEST_F(EditorFrameTest, TheCropBehaviourComesFromTheOptionBar) {
  CKluEditorView& view = frame_->View();
  ASSERT_EQ(view.OpenFile(Photo("crop.png").wstring().c_str()), S_OK);
  null_host::PumpMessages();
  ASSERT_EQ(view.SelectTool(3, kSelectNormal), 1);
  auto* crop = dynamic_cast<CKluEditorTool_Crop*>(view.CurrentTool());
  CThemeComboBox* combo = frame_->ReBar().GetCropBehaviourCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCount(), 15);
  EXPECT_EQ(crop->Presets().Count(), 14);
  const auto choose = [&](int item) {
    combo->SetCurSel(item);
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CKluEditorReBar::kCropBehaviourCombo, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
  };
  crop->SetCropRect(SKluCropRect{1, 10, 10, 300, 200});
  struct Case {
    int item;
    int mode, x, y;
    SKluCropRect rect;
  };
  const Case cases[] = {
      {1, CKluEditorTool_Crop::kImageRatio, 4, 3, {1, 10, 10, 300, 225}},   // 300 * 3 / 4 high
      {5, CKluEditorTool_Crop::kFixedRatio, 30, 20, {1, 10, 10, 300, 200}},  // 3:2 from the width
      {9, CKluEditorTool_Crop::kFixedSize, 640, 480, {1, 0, 0, 320, 240}},   // cut to the photo
  };
  for (const Case& c : cases) {
    choose(c.item);
    int mode = -1, x = 0, y = 0;
    crop->GetBehaviour(&mode, &x, &y);
    EXPECT_EQ(mode, c.mode) << c.item;
    EXPECT_EQ(x, c.x) << c.item;
    EXPECT_EQ(y, c.y) << c.item;
    EXPECT_EQ(crop->CropRect(), c.rect) << c.item << ": " << crop->CropRect().width << "x" << crop->CropRect().height;
  }
  EXPECT_NEAR(frame_->ReBar().GetFloatValue(10159, CKluEditorReBar::kOptionBar), 640.0f, 0.01f);

  // A 3:2 preset swapped becomes the ratio item with 2:3, the rectangle turned.
  choose(5);
  crop->SetCropRect(SKluCropRect{1, 10, 10, 150, 100});
  std::vector<std::wstring> names;
  const int before = view.Document().ListUndoNames(names);
  SendMessageW(view.GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_CROP_BEHAVIOR_SWAP, 0);
  int mode = -1, x = 0, y = 0;
  crop->GetBehaviour(&mode, &x, &y);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(std::vector<int>({mode, x, y}), std::vector<int>({CKluEditorTool_Crop::kFixedRatio, 20, 30}));
  EXPECT_EQ(crop->CropRect(), (SKluCropRect{1, 10, 10, 100, 150}));
  EXPECT_EQ(view.Document().ListUndoNames(names), before + 1);

  // The last item opens the presets dialog: Cancel keeps the item chosen before, OK with the
  // user's second preset chosen selects it (3:2) as the behaviour.
  null_host::WhenIdle([] { PostMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  choose(combo->GetCount() - 1);
  EXPECT_EQ(combo->GetCurSel(), 2) << "the ratio item the swap chose";
  null_host::WhenIdle([] {
    const HWND dialog = GetActiveWindow();
    SendDlgItemMessageW(dialog, 20482, LB_SETCURSEL, 1, 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  choose(combo->GetCount() - 1);
  EXPECT_EQ(combo->GetCurSel(), 5);
  crop->GetBehaviour(&mode, &x, &y);
  EXPECT_EQ(std::vector<int>({mode, x, y}), std::vector<int>({CKluEditorTool_Crop::kFixedRatio, 30, 20}));
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences\\Editor\\Crop12", L"PresetCount", -1, -1, 99, 0), 10) << "stored on OK";
}

// The red-eye tool through the option bar: a click on the eye puts the estimated values on the
// bar and enables the extent; the darkening typed there corrects again in place of the step;
// the brush mode gives the bar the brush's own values back and disables the extent.
TEST_F(EditorFrameTest, TheRedEyeValuesOnTheOptionBarCorrectAgain) {
  const fs::path eye = folder_ / "eye.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "320x240", "xc:#5A4632", "-fill", "#E6DCD2", "-draw",
                                                         "circle 160,120 178,120", "-fill", "#C41E1A", "-draw",
                                                         "circle 160,120 167,120", "-depth", "8", "-define",
                                                         "png:color-type=2", eye.string()})
                .exit_code,
            0);
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideRERVisualChangeInfo", TRUE, 0);
  CKluEditorView& view = frame_->View();
  ASSERT_EQ(view.OpenFile(eye.wstring().c_str()), S_OK);
  null_host::PumpMessages();
  SendMessageW(view.GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
  constexpr UINT kRedEyeCommand = 10459;
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kRedEyeCommand, 0);
  ASSERT_EQ(view.GetCurrentToolId(), 6);
  CKluEditorReBar& bar = frame_->ReBar();
  const auto value = [&](int id) { return bar.GetValue(id, CKluEditorReBar::kOptionBar); };
  const auto enabled = [&](int id) {
    bar.BarOfBand(CKluEditorReBar::kOptionBand)->UpdateCommandStates();
    const SExtToolBarItem* item = bar.FindItem(id, CKluEditorReBar::kOptionBar);
    const HWND control = item->window != nullptr ? item->window : item->control->GetSafeHwnd();
    return ::IsWindowEnabled(control) != FALSE;
  };
  const int brushDiameter = value(10265), brushDarken = value(10264), brushTolerance = value(10270);
  EXPECT_FALSE(enabled(10266)) << "no eye yet: no extent";

  POINT client{};
  view.ViewMapping().ImageToClient(163, 122, 0, &client);
  SendMessageW(view.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
  SendMessageW(view.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  ASSERT_EQ(view.Document().UndoReach(), 1);
  auto* tool = static_cast<CKluEditorTool_RER*>(view.CurrentTool());
  int size = 0, tolerance = 0, blur = 0, extent = 0, darken = 0;
  tool->GetAutomaticValues(&size, &tolerance, &blur, &extent, &darken);
  EXPECT_EQ(value(10265), size);
  EXPECT_EQ(value(10264), darken);
  EXPECT_TRUE(enabled(10266)) << "the eye is held: the extent acts";
  EXPECT_FALSE(enabled(10262)) << "no advanced setting outside the brush";

  bar.SetValue(10264, 90, CKluEditorReBar::kOptionBar);
  const SExtToolBarItem* darkenItem = bar.FindItem(10264, CKluEditorReBar::kOptionBar);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(10264, EN_CHANGE),
               reinterpret_cast<LPARAM>(darkenItem->window != nullptr ? darkenItem->window
                                                                      : darkenItem->control->GetSafeHwnd()));
  tool->GetAutomaticValues(&size, &tolerance, &blur, &extent, &darken);
  EXPECT_EQ(darken, 90);
  EXPECT_EQ(view.Document().UndoReach(), 1) << "corrected again in place of the step";

  SendMessageW(view.GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RERMODEBRUSH, 0);
  EXPECT_EQ(value(10265), brushDiameter);
  EXPECT_EQ(value(10264), brushDarken);
  EXPECT_EQ(value(10270), brushTolerance);
  EXPECT_FALSE(enabled(10266));
  EXPECT_TRUE(enabled(10262));
}

// The layer bar's opacity field dragged from 100 to 40 in small changes sets the floating
// layer's opacity as one undo step; the blend-mode field's choices make the next; a change the
// view writes itself records nothing; undo gives the layer its values back and the fields show
// them.
TEST_F(EditorFrameTest, TheLayerFieldsSetTheFloatingLayerAsOneStepAField) {
  CKluEditorView& view = frame_->View();
  ASSERT_EQ(view.OpenFile(Photo("layer.png").wstring().c_str()), S_OK);
  null_host::PumpMessages();
  CKluImageDocument& document = view.Document();
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_TemporaryLayer), S_OK);
  ASSERT_EQ(document.TemporaryLayer_InitAsFloatingImage(edit), S_OK);
  const KimImageRef patch(KIMCreateImage(40, 30, 24));
  std::memset(KIMGetBits(patch.Get()), 0x80, KIMSizeImage(patch.Get()));
  STIEImageDataBufferEx buffer;
  ASSERT_TRUE(document.MakeBufferDescriptor(patch.Get(), buffer));
  ASSERT_EQ(document.TemporaryLayer_UpdateImageAndAlpha(edit, &buffer, nullptr), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, 31624), S_OK);
  ASSERT_EQ(document.TemporaryLayerExists(), S_OK);
  const int reach = document.UndoReach();
  CKluEditorReBar& bar = frame_->ReBar();
  const auto change = [&](int id, int value, int code) { ChangeLayerField(id, value, code); };
  const auto opacity = [&] { return LayerOpacity(document); };
  const auto latest = [&] {
    std::vector<std::wstring> names;
    document.ListUndoNames(names);
    return names.empty() ? std::wstring() : names.front();
  };
  for (int value = 95; value >= 40; value -= 5) change(10220, value, EN_CHANGE);
  EXPECT_NEAR(opacity(), 0.4f, 1e-4f);
  EXPECT_EQ(document.UndoReach(), reach + 1) << "one step for the whole drag";
  EXPECT_EQ(latest(), KluUndoTitle(31595));
  change(10210, 3, CBN_SELENDOK);
  change(10210, 5, CBN_SELENDOK);
  ETIEImageBlendMode mode{};
  document.Engine()->TemporaryLayer_GetImageBlendMode(mode);
  EXPECT_EQ(static_cast<int>(mode), 5);
  EXPECT_EQ(document.UndoReach(), reach + 2);
  EXPECT_EQ(latest(), KluUndoTitle(31594));
  {
    CKluEditorView::OptionEcho echo(view);
    change(10220, 10, EN_CHANGE);
  }
  EXPECT_NEAR(opacity(), 0.4f, 1e-4f) << "the view's own write does not act";
  change(10220, 70, EN_CHANGE);
  EXPECT_EQ(document.UndoReach(), reach + 3) << "the blend mode came between: a step of its own";
  // Undo gives the layer its values back, and the fields show them.
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_NEAR(opacity(), 0.4f, 1e-4f);
  EXPECT_EQ(bar.GetValue(10220, CKluEditorReBar::kLayerBar), 40);
  EXPECT_EQ(bar.GetValue(10210, CKluEditorReBar::kLayerBar), 5);
  ASSERT_EQ(document.UndoSteps(2), S_OK);
  EXPECT_NEAR(opacity(), 1.0f, 1e-4f);
  EXPECT_EQ(bar.GetValue(10220, CKluEditorReBar::kLayerBar), 100);
  EXPECT_EQ(bar.GetValue(10210, CKluEditorReBar::kLayerBar), 0);
  EXPECT_EQ(document.UndoReach(), reach) << "the bar's own writes record nothing";
}

// While the live filter dialog is open the layer fields set its result layer and record
// nothing; the dialog's end records the one step, with the fields' values.
TEST_F(EditorFrameTest, TheLayerFieldsSetTheLiveFilterDialogsResultLayer) {
  KbaSaveRegBOOLW(L"Preferences", L"EditorModalFilterDlg11", 0, 0);
  MakeFrame();
  // The filter engine reads its pictures through the media layer.
  const struct MediaLayer {
    MediaLayer() { KdaInit(); }
    ~MediaLayer() { KdaDone(); }
  } media;
  CKluEditorView& view = frame_->View();
  ASSERT_TRUE(frame_->LoadPath(Photo("live.png").wstring().c_str()));
  CKluImageDocument& document = view.Document();
  const int reach = document.UndoReach();
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_BLUR, 0);
  ASSERT_TRUE(view.IsFilterDialogOpen());
  ASSERT_EQ(document.TemporaryLayerExists(), S_OK) << "the dialog's result layer";
  ChangeLayerField(10220, 40, EN_CHANGE);
  EXPECT_NEAR(LayerOpacity(document), 0.4f, 1e-4f);
  ChangeLayerField(10210, 5, CBN_SELENDOK);
  ETIEImageBlendMode mode{};
  document.Engine()->TemporaryLayer_GetImageBlendMode(mode);
  EXPECT_EQ(static_cast<int>(mode), 5);
  EXPECT_EQ(document.UndoReach(), reach) << "no step of the fields' own";
  // The dialog's results keep showing at the fields' values.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!KimImageRef(view.LiveFilterDialog()->GetCurrentResult()) && std::chrono::steady_clock::now() < deadline) {
    null_host::PumpMessages();
  }
  null_host::PumpMessages();
  EXPECT_NEAR(LayerOpacity(document), 0.4f, 1e-4f);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_APPLY, 0);
  while (view.IsFilterDialogOpen() && std::chrono::steady_clock::now() < deadline) null_host::PumpMessages();
  ASSERT_FALSE(view.IsFilterDialogOpen());
  EXPECT_EQ(document.UndoReach(), reach + 1) << "the dialog's one step";
}

// The X and Y fields show ratios with their decimal and sizes in whole pixels; a new drag
// across a 3:2 preset that is higher than wide turns the fields and the behaviour to 2:3 on the
// ratio item; presets another window stored are listed after the options-changed message
// with the crop bit, and not without it.
TEST_F(EditorFrameTest, TheCropFieldsFollowTheBehaviourAndOtherWindowsPresets) {
  CKluCoordinator options;
  SetShellObjects({nullptr, &options, nullptr, nullptr});
  CKluEditorView& view = frame_->View();
  ASSERT_EQ(view.OpenFile(Photo("crop.png").wstring().c_str()), S_OK);
  null_host::PumpMessages();
  ASSERT_EQ(view.SelectTool(3, kSelectNormal), 1);
  auto* crop = dynamic_cast<CKluEditorTool_Crop*>(view.CurrentTool());
  CKluEditorReBar& bar = frame_->ReBar();
  CThemeComboBox* combo = bar.GetCropBehaviourCombo();
  ASSERT_NE(combo, nullptr);
  const auto choose = [&](int item) {
    combo->SetCurSel(item);
    SendMessageW(view.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CKluEditorReBar::kCropBehaviourCombo, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
  };
  const auto field = [&](int id) {
    auto* spin = dynamic_cast<CThemeSpin*>(bar.FindItem(id, CKluEditorReBar::kOptionBar)->control.get());
    wchar_t text[32] = {};
    GetWindowTextW(spin->GetEditWindow(), text, 32);
    return std::wstring(text);
  };
  struct Case {
    int item;
    const wchar_t *x, *y;
  };
  // Image ratio of 320 x 240, 3:2, 640 x 480, free over the whole photo.
  for (const Case& c : {Case{1, L"4.0", L"3.0"}, Case{5, L"3.0", L"2.0"}, Case{9, L"640", L"480"},
                        Case{0, L"320", L"240"}}) {
    choose(c.item);
    EXPECT_EQ(field(10159), c.x) << "item " << c.item;
    EXPECT_EQ(field(10160), c.y) << "item " << c.item;
  }

  choose(5);
  crop->SetCropRect(SKluCropRect{});
  const auto screen = [&](int x, int y) {
    POINT p{view.ViewMapping().left + x, view.ViewMapping().top + y};
    ClientToScreen(view.GetSafeHwnd(), &p);
    return p;
  };
  null_host::MoveMouse(screen(20, 20));
  null_host::MouseDown(screen(20, 20));
  null_host::MoveMouse(screen(60, 120));
  null_host::MoveMouse(screen(80, 200));
  null_host::MouseUp(screen(80, 200));
  int mode = -1, x = 0, y = 0;
  crop->GetBehaviour(&mode, &x, &y);
  EXPECT_EQ(std::vector<int>({mode, x, y}), std::vector<int>({CKluEditorTool_Crop::kFixedRatio, 20, 30}));
  EXPECT_EQ(combo->GetCurSel(), 2) << "the 3:2 preset no longer holds";
  EXPECT_EQ(field(10159), L"2.0");
  EXPECT_EQ(field(10160), L"3.0");
  EXPECT_LT(crop->CropRect().width, crop->CropRect().height);

  // Another window's custom dialog stored the user presets as one 3:1 ratio.
  const int listed = combo->GetCount();
  const wchar_t kPreset[] = L"Preferences\\Editor\\Crop12\\Preset1";
  KbaSaveRegIntW(L"Preferences\\Editor\\Crop12", L"PresetCount", 1, 0);
  KbaSaveRegStringW(kPreset, L"Name", L"Panorama", 0);
  KbaSaveRegFloatW(kPreset, L"ValueX", 3.0f, 0);
  KbaSaveRegFloatW(kPreset, L"ValueY", 1.0f, 0);
  KbaSaveRegBOOLW(kPreset, L"FixedRatioOrSize", 1, 0);
  options.ChangeMask = OC_STATUSBAR;
  SendMessageW(view.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0);
  EXPECT_EQ(combo->GetCount(), listed) << "no crop bit, the list stays";
  options.ChangeMask = OC_CROP;
  SendMessageW(view.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0);
  ASSERT_EQ(combo->GetCount(), 6) << "the built-ins, the stored preset and the custom item";
  wchar_t text[64] = {};
  combo->GetLBText(4, text);
  EXPECT_EQ(std::wstring(text), L"Panorama (3:1)");
  SetShellObjects({});
}

}  // namespace

// The gradual filter's presets through the option bar: a preset chosen in the combo makes the
// filter at once with its opacity on the layer bar; the save command asks a name and stores
// the tool's values under it, selected; the delete command asks with the name and removes it.
TEST_F(EditorFrameTest, GradualFilterPresetsAreChosenSavedAndDeletedOnTheOptionBar) {
  ASSERT_TRUE(frame_->LoadPath(Photo("gradual.png").wstring().c_str()));
  CKluEditorView& view = frame_->View();
  CKluEditorReBar& bar = frame_->ReBar();
  constexpr UINT kGradualTool = 10453, kSave = 10190, kDelete = 10191, kSwap = 10192;
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kGradualTool, 0);
  ASSERT_EQ(view.GetCurrentToolId(), 18);
  EXPECT_EQ(view.QueryCommandState(kSave), 0) << "no filter to take a preset from";
  EXPECT_EQ(view.QueryCommandState(kDelete), 0) << "no preset selected";
  CGradualFilterPresetsComboBox& combo = *bar.GetGradualFilterPresetsCombo();
  ASSERT_EQ(combo.GetCount(), 5);
  combo.SetCurSel(2);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CKluEditorReBar::kGradualFilterPresets, CBN_SELENDOK),
               reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
  ASSERT_EQ(view.Document().GetTemporaryLayerType(), TIETemporaryLayer_GradualFilter);
  STIELayer_GradualFilter_GradientInfo info{};
  ASSERT_EQ(view.Document().GetGradient(info), S_OK);
  EXPECT_EQ(info.color, 19345u);
  EXPECT_EQ(info.transition, 35);
  EXPECT_EQ(bar.GetValue(10220, CKluEditorReBar::kLayerBar), 90);
  EXPECT_EQ(view.QueryCommandState(kSave), 1);
  EXPECT_EQ(view.QueryCommandState(kSwap), 1);

  null_host::WhenIdle([] {
    const HWND ask = GetActiveWindow();
    SetDlgItemTextW(ask, CPresetSaveDialog::kNameId, L"Mine");
    SendDlgItemMessageW(ask, IDOK, BM_CLICK, 0, 0);
  });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kSave, 0);
  ASSERT_EQ(combo.GetCount(), 6);
  EXPECT_EQ(combo.GetSelectedIndex(), 5);
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter", L"PresetCount", -1, -1, 100, 0), 6);
  wchar_t* name = KbaLoadRegStringW(L"GradualFilter\\Preset6", L"Name", L"", 0);
  EXPECT_EQ(std::wstring(name), L"Mine");
  KbaFreeLoadedStringW(name);
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter\\Preset6", L"Color", -1, 0, 0, 0), 19345);
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter\\Preset6", L"TransitionSize", -1, 0, 0, 0), 35);
  // The opacity of 90 % taken back to a transparency.
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter\\Preset6", L"Transparency", -1, 0, 0, 0), 26);
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter\\Preset6", L"ImageBlendMode", -1, 0, 0, 0), 2);

  std::wstring question;
  AnswerNextBox(IDYES, &question);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kDelete, 0);
  EXPECT_NE(question.find(L"Mine"), std::wstring::npos) << std::string(question.begin(), question.end());
  EXPECT_EQ(combo.GetCount(), 5);
  EXPECT_EQ(KbaLoadRegIntW(L"GradualFilter", L"PresetCount", -1, -1, 100, 0), 5);
  name = KbaLoadRegStringW(L"GradualFilter\\Preset6", L"Name", L"(none)", 0);
  EXPECT_EQ(std::wstring(name), L"(none)");
  KbaFreeLoadedStringW(name);

  // Swap turns the line round; the layer bar's cancel discards the filter, its apply lays it
  // into the picture.
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kSwap, 0);
  STIELayer_GradualFilter_GradientInfo swapped{};
  ASSERT_EQ(view.Document().GetGradient(swapped), S_OK);
  EXPECT_EQ(swapped.start.x, info.end.x);
  EXPECT_EQ(swapped.end.x, info.start.x);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_CANCEL, 0);
  EXPECT_NE(view.Document().TemporaryLayerExists(), S_OK);
  EXPECT_EQ(view.QueryCommandState(kSwap), 0);
  combo.SetCurSel(2);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CKluEditorReBar::kGradualFilterPresets, CBN_SELENDOK),
               reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
  ASSERT_EQ(view.Document().GetTemporaryLayerType(), TIETemporaryLayer_GradualFilter);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_APPLY, 0);
  EXPECT_NE(view.Document().TemporaryLayerExists(), S_OK);
  std::vector<std::wstring> steps;
  view.Document().ListUndoNames(steps);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), L"Apply gradual filter");
}

// A right click over the gradual filter opens the tool's menu, its items enabled by the view's
// rules, and its first item lays the filter into the picture. With the right-button menu option
// off the click reaches the tool, which applies at once; Ctrl with the right button still opens
// the menu.
TEST_F(EditorFrameTest, AGradualFiltersRightClickOpensItsMenuOrAppliesWithTheMenuOptionOff) {
  CKluCoordinator options;
  SetShellObjects({nullptr, &options, nullptr, nullptr});
  ASSERT_TRUE(frame_->LoadPath(Photo("gradual.png").wstring().c_str()));
  CKluEditorView& view = frame_->View();
  CGradualFilterPresetsComboBox& combo = *frame_->ReBar().GetGradualFilterPresetsCombo();
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, 10453, 0);
  ASSERT_EQ(view.GetCurrentToolId(), 18);
  POINT at{view.ViewMapping().left + 40, view.ViewMapping().top + 40};
  ClientToScreen(view.GetSafeHwnd(), &at);
  const auto filterWithRightClick = [&](bool ctrl) {
    combo.SetCurSel(2);
    SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(CKluEditorReBar::kGradualFilterPresets, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(view.Document().GetTemporaryLayerType(), TIETemporaryLayer_GradualFilter);
    if (ctrl) null_host::KeyDown(VK_CONTROL);
    null_host::MoveMouse(at);
    null_host::MouseDown(at, kp::ui::MouseButton::kRight);
    null_host::MouseUp(at, kp::ui::MouseButton::kRight);
    if (ctrl) null_host::KeyUp(VK_CONTROL);
  };
  const auto newestStep = [&] {
    std::vector<std::wstring> steps;
    view.Document().ListUndoNames(steps);
    return steps.empty() ? std::wstring() : steps.front();
  };
  struct Item {
    UINT command;
    bool grayed;
    bool operator==(const Item& other) const { return command == other.command && grayed == other.grayed; }
  };
  const std::vector<Item> expected{{IDM_EDITOR_LAYER_APPLY, false},
                                   {IDM_EDITOR_LAYER_CANCEL, false},
                                   {10192, false},
                                   {IDM_EDITOR_GRADUALFILTERADDPRESET, false},
                                   {IDM_EDITOR_GRADUALFILTERDELETEPRESET, false}};
  for (const BOOL menuOption : {TRUE, FALSE}) {
    SCOPED_TRACE(menuOption ? "menu option on" : "menu option off, Ctrl held");
    options.SetEditorContextMenu(menuOption);
    std::vector<Item> listed;
    null_host::WhenIdle([&listed] {
      CExtMenuMaster* menu = CExtMenuMaster::ModalMaster();
      if (menu == nullptr || menu->OpenLevel() == nullptr) return;
      CExtMenuPopup& level = *menu->OpenLevel();
      for (int item = 0; item < level.ItemCount(); ++item) {
        if (!level.Item(item).bSeparator) listed.push_back({level.Item(item).nCommand, level.Item(item).bGrayed != 0});
      }
      level.ActivateItem(0);
    });
    filterWithRightClick(!menuOption);
    EXPECT_TRUE(listed == expected) << listed.size() << " items";
    EXPECT_NE(view.Document().TemporaryLayerExists(), S_OK) << "the menu's first item applies";
    EXPECT_EQ(newestStep(), L"Apply gradual filter");
    ASSERT_EQ(view.Document().UndoSteps(1), S_OK);
    SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_CANCEL, 0);
  }
  // Without the menu the click itself applies (a menu opening here would wait for a choice).
  filterWithRightClick(false);
  EXPECT_NE(view.Document().TemporaryLayerExists(), S_OK);
  EXPECT_EQ(newestStep(), L"Apply gradual filter");
  SetShellObjects({});
}

// The mesh bar's new-mesh command asks the grid size and starts a mesh of the chosen lines
// between the border lines; Cancel keeps the mesh there.
TEST_F(EditorFrameTest, TheNewMeshCommandAsksTheGridSizeAndStartsThatMesh) {
  ASSERT_TRUE(frame_->LoadPath(Photo("mesh.png").wstring().c_str()));
  CKluEditorView& view = frame_->View();
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, kToolCommands[kToolMorphingMesh], 0);
  ASSERT_EQ(view.GetCurrentToolId(), kToolMorphingMesh);
  const auto* tool = dynamic_cast<CKluEditorTool_MorphingMesh*>(view.CurrentTool());
  ASSERT_NE(tool, nullptr);
  const auto answer = [](int columns, int rows, int button) {
    null_host::WhenIdle([=] {
      const HWND ask = GetActiveWindow();
      for (const auto& [id, value] : {std::pair{CMeshToolNewDlg::kColumnsSpin, columns},
                                      std::pair{CMeshToolNewDlg::kRowsSpin, rows}}) {
        static_cast<CThemeSpin*>(CWnd::FromHandle(GetDlgItem(ask, id)))->SetValue(value, TRUE, TRUE);
      }
      SendDlgItemMessageW(ask, button, BM_CLICK, 0, 0);
    });
  };
  const auto steps = [&] {
    std::vector<std::wstring> names;
    return view.Document().ListUndoNames(names);
  };
  const int before = steps();
  answer(3, 8, IDOK);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_MESH_NEW, 0);
  EXPECT_EQ(tool->Mesh().columns, 5);
  EXPECT_EQ(tool->Mesh().rows, 10);
  EXPECT_FLOAT_EQ(tool->Mesh().At(9, 4).x, 1.0f);
  EXPECT_EQ(steps(), before + 1) << "the new mesh is a step";
  answer(9, 2, IDCANCEL);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_MESH_NEW, 0);
  EXPECT_EQ(tool->Mesh().columns, 5);
  EXPECT_EQ(tool->Mesh().rows, 10);
  EXPECT_EQ(steps(), before + 1);
}

// While the map dialog or a print job runs only viewing commands work and closing asks; the
// mask display's commands set the mode and its combo; the outline command hides and shows the
// outline once; Escape typed during a long operation stops it and other keys are lost.
TEST_F(EditorFrameTest, TheViewsOwnCommandsInEachState) {
  const std::wstring path = kp::Utf8ToWide(Photo("photo.png").string());
  ASSERT_TRUE(frame_->LoadPath(path.c_str()));
  CKluEditorView& view = frame_->View();
  EXPECT_EQ(view.PendingState(), EKluPendingState::kNone);
  EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_LAYER_APPLY), 0) << "no layer pending";
  for (const bool gps : {true, false}) {
    view.SetGpsDialogOpen(gps);
    view.SetPrintBusy(!gps);
    EXPECT_EQ(view.PendingState(), EKluPendingState::kViewingOnly);
    EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_ZOOM_IN), 1);
    EXPECT_EQ(view.QueryCommandState(IDM_EDITOR_UNDO), 0);
    SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTALL, 0);
    EXPECT_FALSE(view.HasSelection()) << "swallowed";
    EXPECT_TRUE(frame_->NeedsCloseQuestion());
  }
  view.SetPrintBusy(false);
  EXPECT_FALSE(frame_->NeedsCloseQuestion());
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTALL, 0);
  EXPECT_TRUE(view.HasSelection());

  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_MASKMODE_INVERTED, 0);
  EXPECT_EQ(view.MaskMode(), 2);
  EXPECT_EQ(frame_->ReBar().GetValue(10224, CKluEditorReBar::kMaskBar), 2);
  EXPECT_EQ(view.QueryCommandCheck(IDM_EDITOR_MASKMODE_INVERTED), 1);
  EXPECT_EQ(view.QueryCommandCheck(IDM_EDITOR_MASKMODE_NONE), 0);
  const int hidden = view.OutlineHideCount();
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTION_SHOWOUTLINE, 0);
  EXPECT_FALSE(view.IsOutlineToggleOn());
  EXPECT_EQ(view.OutlineHideCount(), hidden + 1);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_MASKMODE_NONE, 0);
  EXPECT_EQ(view.OutlineHideCount(), hidden + 1) << "hidden once";
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_SELECTION_SHOWOUTLINE, 0);
  EXPECT_EQ(view.OutlineHideCount(), hidden);

  null_host::PumpMessages();
  EXPECT_EQ(CKluEditorView::AbortableProgress(1, 4, &view), 0);
  EXPECT_FALSE(view.IsAborted());
  PostMessageW(frame_->GetSafeHwnd(), WM_KEYDOWN, 'A', 0);
  PostMessageW(frame_->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(frame_->GetSafeHwnd(), WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(CKluEditorView::AbortableProgress(2, 4, &view), -1);
  EXPECT_TRUE(view.IsAborted());
  MSG message{};
  EXPECT_TRUE(PeekMessageW(&message, frame_->GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(message.wParam, static_cast<WPARAM>('B')) << "A was dropped, B waits for the next call";
  EXPECT_EQ(CKluEditorView::AbortableProgress(1, 4, nullptr), 0) << "without a view";
}

// The rename dialog's new name renames the file on disk and the view follows it: its path, its
// caption and the outside-change check; without a file nothing is asked. The scanner helper
// that cannot start gives its message.
TEST_F(EditorFrameTest, RenamesTheOpenFileAndTellsThatNoScannerHelperStarts) {
  CKluEditorView& view = frame_->View();
  bool asked = false;
  const fs::path renamed = folder_ / "renamed.png";
  view.SetRenameAnswer([&](IKdaItem* item, std::wstring& path) {
    asked = item != nullptr;
    path = renamed.wstring();
    return true;
  });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_RENAME, 0);
  EXPECT_FALSE(asked) << "no file";
  const fs::path photo = Photo("photo.png");
  ASSERT_TRUE(frame_->LoadPath(photo.wstring().c_str()));
  EXPECT_EQ(view.QueryCommandState(IDM_GLOBAL_RENAME), 1);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_RENAME, 0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(fs::exists(renamed));
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(view.FilePath(), renamed.wstring());
  EXPECT_NE(view.DocumentTitle().find(L"renamed.png"), std::wstring::npos) << kp::WideToUtf8(view.DocumentTitle());
  // A change on disk of the file under its new name is noticed: the question to load it again.
  fs::last_write_time(renamed, fs::last_write_time(renamed) + std::chrono::seconds(5));
  std::wstring question;
  AnswerNextBox(IDNO, &question);
  view.CheckFileChanged();
  null_host::PumpMessages();
  EXPECT_FALSE(question.empty());

  std::wstring text;
  AnswerNextBox(IDOK, &text);
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ACQUIRE, 0);
  EXPECT_EQ(text, LoadText(31363));
}

// Copy to puts a copy of the open file into the folder chosen in the copy dialog (made when
// missing) and stays with the file; the file commands are disabled for a picture without a file
// on disk.
TEST_F(EditorFrameTest, CopiesTheFileToAChosenFolder) {
  const fs::path photo = Photo("a.png");
  const fs::path target = folder_ / "copies" / "here";
  ASSERT_TRUE(frame_->LoadPath(photo.wstring().c_str()));
  CKluEditorView& view = frame_->View();
  const std::wstring typed = target.wstring();
  null_host::WhenIdle([typed] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CCopyMoveToDlg::kTargetId, typed.c_str());
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_COPYTO, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(target / "a.png") && std::chrono::steady_clock::now() < deadline) null_host::PumpMessages();
  EXPECT_TRUE(fs::exists(target / "a.png"));
  EXPECT_TRUE(fs::exists(photo));
  EXPECT_EQ(view.FilePath(), photo.wstring());

  fs::remove(photo);
  for (const UINT id : {IDM_GLOBAL_COPYTO, IDM_GLOBAL_MOVETO, IDM_GLOBAL_RENAME, IDM_GLOBAL_DELETEFILE,
                        IDM_GLOBAL_DELETEFILE_NRC}) {
    EXPECT_EQ(view.QueryCommandState(id), 0) << id;
  }
}
