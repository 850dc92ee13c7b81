// SPDX-License-Identifier: GPL-3.0-or-later
// The information input panel on the headless host over real JPEG files, read back with
// exiftool: the four values shown and their controls enabled, a file without readable metadata
// leaving the panel empty, a typed title written when the field loses the focus and before
// another photo is shown, Enter and Shift+Enter asking for the next and previous photo, a
// picked star written at once, Esc asking before unsaved edits are reverted, a change made by
// another program loaded within a second (asked first over unsaved edits), a removed photo
// emptying the panel, and a failed write reported with the typed text kept, read-only.
#include "klu/dialogs/info_input/info_input_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/tests/language_module.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// Drives a real panel under a visible owner window on the null host, which supplies the keyboard,
// the mouse and the clock. A test makes a JPEG in its own temporary directory, shows it, acts
// through the typing, key and click helpers or by advancing the clock, and then compares the
// controls and the owner's recorded codes with the tags on disk. The tags are read by a separate
// exiftool process, so a value that reached only the controls does not pass for a written one.
// Modal questions are answered by callbacks queued beforehand, since the call that opens the box
// does not return until it is closed.
constexpr const char* kExiftool = "/usr/bin/exiftool";
using Panel = CInformationInputPanel;

// The panel's parent: keeps the codes of the panel's notifications.
class Owner : public CWnd {
 public:
  // In order of arrival, so a test can check that the written code comes before the step code.
  std::vector<UINT> codes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The panel identifies itself by its window id in wParam, so other notifications go on to
    // CWnd. Only the code is kept, because the structure behind lParam belongs to the sender.
    if (message == WM_NOTIFY && wParam == Panel::kPanelId) {
      codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class InfoInputPanel : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    // The panel's template is built from window classes, which must be registered before
    // CreatePanel.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    SetAppMediaContext(context_);
    ASSERT_TRUE(
        owner_.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 200, nullptr, nullptr));
    ASSERT_TRUE(panel_.CreatePanel(&owner_));
    // CreatePanel leaves the panel hidden. It is shown here because the tests give its controls
    // the focus and click on them.
    panel_.SetWindowPos(nullptr, 0, 0, 760, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  void TearDown() override {
    // The reverse of SetUp: the child goes before its parent, and both go while the media context
    // is still set.
    panel_.DestroyWindow();
    owner_.DestroyWindow();
    SetAppMediaContext(nullptr);
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }

  // A JPEG with the exiftool assignments given, e.g. "-XMP:Title=Harbour".
  fs::path Photo(const std::string& name, const std::vector<std::string>& tags = {}) {
    const fs::path path = dir_ / name;
    const HIMAGE image = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
    KIMDeleteImage(image);
    // Without assignments exiftool never touches the file, so the photo starts with no title,
    // description, rating or label.
    if (!tags.empty()) Exiftool(path, tags);
    return path;
  }
  static void Exiftool(const fs::path& path, std::vector<std::string> args) {
    // Without -overwrite_original exiftool would leave a backup copy beside each photo. The
    // options go in front and the path goes last.
    args.insert(args.begin(), {"-q", "-overwrite_original"});
    args.push_back(path.string());
    EXPECT_EQ(kelvo::test::RunProgram(kExiftool, args).exit_code, 0);
  }
  // The tag as exiftool reads it.
  static std::string Tag(const fs::path& path, const std::string& tag) {
    // With -s3 exiftool prints the bare value without the tag's name. A tag that is absent prints
    // nothing, so the result is then an empty string.
    const auto tool = kelvo::test::RunProgram(kExiftool, {"-s3", "-" + tag, path.string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    std::string out = tool.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  kp::ComPtr<IKluPath> Location(const fs::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    kp::ComPtr<IKluPath> location;
    if (item) item->GetPath(location.Put());
    // A failure is recorded but the null location is still returned, and SetFile then empties the
    // panel.
    EXPECT_TRUE(location) << path;
    return location;
  }
  // The temporary pointer lives until SetFile returns. After that the panel relies on the pointer
  // it holds itself.
  void Show(const fs::path& path) { panel_.SetFile(Location(path).Get()); }
  HWND Item(int id) const { return ::GetDlgItem(panel_.m_hWnd, id); }
  CExtRatingCtrl* Rating() const {
    // Null when no C++ object is attached to the control or when it is of another class, so tests
    // assert the pointer before using it.
    return dynamic_cast<CExtRatingCtrl*>(CWnd::FromHandlePermanent(Item(Panel::kRatingId)));
  }
  CExtColorLabelCtrl* Label() const {
    return dynamic_cast<CExtColorLabelCtrl*>(CWnd::FromHandlePermanent(Item(Panel::kLabelId)));
  }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  // Types into the edit as the user would: focus, select all, type.
  void TypeInto(int id, const std::wstring& text) {
    ::SetFocus(Item(id));
    ::SendMessageW(Item(id), EM_SETSEL, 0, -1);
    // The typing goes to the focused window and replaces the selection, so the field ends up with
    // exactly this text. The edit stays pending, as the focus remains in the field.
    null_host::TypeText(text);
  }
  // A key as the message loop hands it to the panel first.
  BOOL Key(UINT vk, int id) {
    MSG msg{Item(id), WM_KEYDOWN, vk, 0, 0, {}};
    // Calls the panel directly, past the message queue. TRUE means that the panel consumed the
    // key.
    return panel_.PreTranslateMessage(&msg);
  }
  static void ClickCentre(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    null_host::Click({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  }

  KluLanguageModule language_;
  const fs::path dir_ = kelvo::test::MakeTempDir("info_input");
  Owner owner_;
  // Declared after the owner and the language module, so it is destroyed before both.
  Panel panel_;
};

TEST_F(InfoInputPanel, ShowsThePhotosValuesAndLeavesAFileWithoutMetadataEmpty) {
  const fs::path photo = Photo("harbour.jpg", {"-XMP:Title=Harbour", "-XMP:Description=Boats at dawn",
                                               "-XMP:Rating=3", "-XMP:Label=Red"});
  EXPECT_FALSE(Enabled(Panel::kTitleId)) << "nothing to edit before a file is set";
  Show(photo);
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"Harbour");
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kDescriptionId), L"Boats at dawn");
  ASSERT_TRUE(Rating() && Label());
  EXPECT_EQ(Rating()->GetRating(), 3);
  EXPECT_EQ(std::wstring(Label()->GetValue().GetString()), L"Red");
  for (int id : {Panel::kTitleId, Panel::kDescriptionId, Panel::kRatingId, Panel::kLabelId, Panel::kRatingCaptionId,
                 Panel::kLabelCaptionId}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }

  kelvo::test::WriteFileBytes(dir_ / "notes.txt", "not a photo");
  Show(dir_ / "notes.txt");
  // The text file does have a location, which Show checks. The panel drops it because no values
  // can be read from it.
  EXPECT_EQ(panel_.GetLocation(), nullptr);
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"");
  EXPECT_FALSE(Enabled(Panel::kTitleId));
  EXPECT_FALSE(Enabled(Panel::kRatingId));
}

TEST_F(InfoInputPanel, WritesTypedTextsOnLeavingTheFieldAndBeforeTheNextPhoto) {
  const fs::path first = Photo("first.jpg"), second = Photo("second.jpg", {"-XMP:Title=Second"});
  Show(first);
  TypeInto(Panel::kTitleId, L"Pier");
  ::SetFocus(Item(Panel::kDescriptionId));
  EXPECT_EQ(Tag(first, "XMP:Title"), "Pier");
  // Exactly one code: moving the focus wrote the title once, and entering the description wrote
  // nothing.
  EXPECT_EQ(owner_.codes, std::vector<UINT>{Panel::kWrittenCode});

  TypeInto(Panel::kDescriptionId, L"Low tide");
  // The description still has the focus, so no field has been left. The write has to come from
  // SetFile, before it replaces the location.
  Show(second);
  EXPECT_EQ(Tag(first, "XMP:Description"), "Low tide") << "the edit belongs to the photo it was typed for";
  EXPECT_EQ(Tag(second, "XMP:Description"), "");
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"Second");
}

TEST_F(InfoInputPanel, EnterAsksForTheNextPhotoAndShiftEnterForThePreviousAfterWriting) {
  const fs::path photo = Photo("steps.jpg");
  Show(photo);
  TypeInto(Panel::kTitleId, L"Gulls");
  EXPECT_TRUE(Key(VK_RETURN, Panel::kTitleId));
  EXPECT_EQ(Tag(photo, "XMP:Title"), "Gulls");
  // The order matters: once asked for the next photo, the owner may replace the current one, so
  // the title must be on disk by then.
  EXPECT_EQ(owner_.codes, (std::vector<UINT>{Panel::kWrittenCode, Panel::kNextCode}));
  EXPECT_EQ(::GetFocus(), Item(Panel::kTitleId)) << "the title takes the next photo's typing";

  owner_.codes.clear();
  // The key message carries only VK_RETURN, so Shift has to be held down on the host for the panel
  // to see it.
  null_host::KeyDown(VK_SHIFT);
  EXPECT_TRUE(Key(VK_RETURN, Panel::kTitleId));
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(owner_.codes, std::vector<UINT>{Panel::kPrevCode}) << "nothing changed, nothing written";

  owner_.codes.clear();
  ClickCentre(Item(Panel::kNextId));
  ClickCentre(Item(Panel::kPrevId));
  EXPECT_EQ(owner_.codes, (std::vector<UINT>{Panel::kNextCode, Panel::kPrevCode}));
}

TEST_F(InfoInputPanel, APickedStarIsWrittenAtOnce) {
  const fs::path photo = Photo("stars.jpg", {"-XMP:Rating=1"});
  Show(photo);
  ASSERT_NE(Rating(), nullptr);
  // Cell 4 stands for the rating 4. The rectangle is in the control's client coordinates, while
  // the click needs screen coordinates.
  const RECT cell = Rating()->CellRect(4);
  POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ::ClientToScreen(Rating()->m_hWnd, &centre);
  null_host::Click(centre);
  // Nothing moves the focus or calls CommitChanges between the click and this read, so the pick
  // itself caused the write.
  EXPECT_EQ(Tag(photo, "XMP:Rating"), "4");
}

TEST_F(InfoInputPanel, LoadsAChangeMadeByAnotherProgramWithinASecond) {
  const fs::path photo = Photo("outside.jpg", {"-XMP:Title=Before"});
  Show(photo);
  Exiftool(photo, {"-XMP:Title=After"});
  // Advances 1100 ms, enough for the 1000 ms watch timer to tick.
  null_host::AdvanceClock(Panel::kWatchPeriodMs + 100);
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"After");
  // A successful reload leaves the panel editable, unlike a refused one.
  EXPECT_FALSE(panel_.IsReadOnly());
}

TEST_F(InfoInputPanel, EscGivesTheOwnerTheKeyboardAndAsksFirstOverUnsavedEdits) {
  const fs::path photo = Photo("esc.jpg", {"-XMP:Title=Kept"});
  Show(photo);
  ::SetFocus(Item(Panel::kTitleId));
  EXPECT_TRUE(Key(VK_ESCAPE, Panel::kTitleId));
  EXPECT_EQ(::GetFocus(), owner_.m_hWnd) << "without edits nothing is asked";

  // No comes first and leaves the edit and the focus in the title, so the second round starts with
  // the field still focused. Yes then loads the stored title again and hands the focus to the
  // owner.
  const struct {
    int answer;
    const wchar_t* shown;
    bool ownerFocused;
  } cases[] = {{IDNO, L"Changed", false}, {IDYES, L"Kept", true}};
  for (const auto& c : cases) {
    TypeInto(Panel::kTitleId, L"Changed");
    int asked = 0;
    // Queued before the key, because Key returns only once the question is closed. When the
    // callback runs, the active window is the question box, which takes the posted command as its
    // button.
    null_host::WhenIdle([&asked, answer = c.answer] {
      ++asked;
      ::PostMessageW(::GetActiveWindow(), WM_COMMAND, answer, 0);
    });
    EXPECT_TRUE(Key(VK_ESCAPE, Panel::kTitleId));
    EXPECT_EQ(asked, 1) << c.answer;
    EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), c.shown) << c.answer;
    EXPECT_EQ(::GetFocus() == owner_.m_hWnd, c.ownerFocused) << c.answer;
  }
  // Neither answer writes: No only keeps the edit pending, and Yes discards it.
  EXPECT_EQ(Tag(photo, "XMP:Title"), "Kept");
}

TEST_F(InfoInputPanel, AChangeOutsideOverUnsavedEditsAsksAndNoKeepsTheEditsReadOnly) {
  const fs::path photo = Photo("clash.jpg", {"-XMP:Title=Before"});
  Show(photo);
  // Left pending with the focus still in the title, so the watch finds a changed file and an
  // unsaved edit together.
  TypeInto(Panel::kTitleId, L"Mine");
  Exiftool(photo, {"-XMP:Title=After"});
  int asked = 0;
  null_host::WhenIdle([&asked] {
    ++asked;
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDNO, 0);
  });
  null_host::AdvanceClock(Panel::kWatchPeriodMs + 100);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(panel_.IsReadOnly());
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"Mine");
  // Replacing the location normally writes pending edits first, here "Mine". The read-only state
  // set by the refusal prevents that, so "After" stays in the file.
  panel_.SetFile(nullptr);
  EXPECT_EQ(Tag(photo, "XMP:Title"), "After") << "a refused reload writes nothing over the other program's change";
}

TEST_F(InfoInputPanel, APhotoRemovedWithoutEditsEmptiesThePanel) {
  const fs::path photo = Photo("gone.jpg", {"-XMP:Title=Gone"});
  Show(photo);
  fs::remove(photo);
  // No answer is queued, since without unsaved edits the removal is handled without a question.
  null_host::AdvanceClock(Panel::kWatchPeriodMs + 100);
  EXPECT_EQ(panel_.GetLocation(), nullptr);
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"");
  EXPECT_FALSE(Enabled(Panel::kTitleId));
}

TEST_F(InfoInputPanel, AFailedWriteIsReportedAndKeepsTheTypedTextReadOnly) {
  const fs::path photo = Photo("locked.jpg", {"-XMP:Title=Kept"});
  Show(photo);
  // Only the write permissions go, so the photo can still be read while saving to it fails.
  fs::permissions(photo, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  TypeInto(Panel::kTitleId, L"Lost");
  int boxes = 0;
  null_host::WhenIdle([&boxes] {
    ++boxes;
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
  });
  // Zero reports the failure. The call returns only after the error box has been closed by the
  // queued callback.
  EXPECT_EQ(panel_.CommitChanges(), 0);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(panel_.IsReadOnly());
  EXPECT_EQ(ItemText(panel_.m_hWnd, Panel::kTitleId), L"Lost");
  // The edits become read-only rather than disabled, so the text that was not saved can still be
  // selected and copied. The rating control is disabled instead.
  EXPECT_NE(::GetWindowLongW(Item(Panel::kTitleId), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_FALSE(Enabled(Panel::kRatingId));
  fs::permissions(photo, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Tag(photo, "XMP:Title"), "Kept");
  // The written code is sent only for values that reached the file, so a failed write sends none.
  EXPECT_TRUE(owner_.codes.empty());
}

}  // namespace
