// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds page of the main wizard run modally on the headless host with the
// main application's language module and the suite's own sound program
// measuring real WAV files: sounds chosen in the open dialog and dropped on the
// list, the sound modes and the fit into the current title's record, rows
// dragged to a new place, removed by button and key, the title selector, and a
// refresh that writes nothing back.
#include "kmo/app/sounds_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/drop/tests/drop_data.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "kmo/app/main_wizard.h"
#include "kmo/engine/tests/sound_program.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;

// The path's bytes are read as UTF-8, the form in which the wide strings of the project are made
// from paths here.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// A silent 8 kHz mono 8-bit WAV file of that many seconds.
fs::path Wav(const fs::path& path, int seconds) {
  // One byte for each sample at 8000 samples a second, so 200 seconds give 1,600,000 bytes.
  const uint32_t data = 8000u * static_cast<uint32_t>(seconds);
  // Both helpers copy the number's bytes as they lie in memory. WAV fields are little-endian, so
  // this relies on a little-endian machine.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream file(path, std::ios::binary);
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36, plus the samples. The format is PCM with one channel, and 0x80 is the
  // middle of the unsigned 8-bit range, hence silence.
  file << "RIFF" << u32(36 + data) << "WAVEfmt " << u32(16) << u16(1) << u16(1) << u32(8000) << u32(8000) << u16(1)
       << u16(8) << "data" << u32(data) << std::string(data, '\x80');
  return path;
}

// The content is plain text whatever the extension says, so a file named like a sound passes a
// check by name but cannot be measured. The stream closes at the end of the statement, so the file
// is complete on return.
fs::path Junk(const fs::path& path) {
  std::ofstream(path) << "not a sound";
  return path;
}

class SoundsPage : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // Each fixture works under a registry root of its own, so a remembered folder from one test
    // does not reach the next.
    KbaSetRegRoot(root_.c_str());
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    kmo_test::InstallRealSoundProgram(dir_ / "bin");
    // Two pictures at their default times make the 12.0 s that the status line and the cut sounds
    // are checked against.
    for (const char* name : {"/photos/a.jpg", "/photos/b.jpg"}) {
      Project().AddImageFile(0, kp::Utf8ToWide(name), 768, 576);
    }
  }
  void TearDown() override {
    // From here on wizard_ refers to a deleted object, so none of the helpers below may be used
    // after this.
    wizardObject_.reset();
    theThemeManager.Release();
    KbaDone();
  }

  SKmoProject& Project() { return wizard_.Project(); }
  // Looks up the current title at each call, so the result changes when a test switches titles.
  SKmoSlideshow& Title() { return Project().slideshows[Project().iCurrentSlideshow]; }
  // Writes straight into the project without telling the page, so the tests call it before Run,
  // while the page is not yet shown.
  void AddSound(const fs::path& path) { Project().AddSoundFile(Project().iCurrentSlideshow, Wide(path)); }

  // Runs the wizard modally on the sounds page; each step runs in turn whenever
  // the wizard (or a dialog it shows) waits for input.
  void Run(const std::vector<std::function<void()>>& steps) {
    // Queued first, so the sounds page is the active one before the first step uses Page().
    null_host::WhenIdle([this] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 2, 0); });
    for (const auto& step : steps) null_host::WhenIdle(step);
    null_host::WhenIdle([this] {
      // Clears the change mark before cancelling, so bModified says nothing once Run has returned.
      // A test has to read it inside a step.
      Project().bModified = 0;
      ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    wizard_.DoModal();
  }

  // The cast is unchecked and holds only while the sounds page is the active page, which Run sees
  // to.
  CKmoPSounds& Page() { return *static_cast<CKmoPSounds*>(wizard_.GetActivePage()); }
  CKmoSoundsList& List() { return Page().List(); }
  HWND Control(int id) { return ::GetDlgItem(Page().m_hWnd, id); }
  // The click is sent, not posted, so the button's handler has finished when this returns and its
  // effect can be checked on the next line.
  void Click(int id) { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }
  bool Enabled(int id) { return ::IsWindowEnabled(Control(id)) != FALSE; }
  bool Checked(int id) { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    for (int i = 0; i < List().GetItemCount(); ++i) rows.push_back(List().RowText(i));
    return rows;
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int i = 0; i < List().GetItemCount(); ++i) {
      if (List().IsItemSelected(i)) rows.push_back(i);
    }
    return rows;
  }
  // The file names of the title's sounds in the record's order, checked against
  // the rows: row i shows entry i.
  std::vector<std::wstring> RecordOrder() {
    std::vector<std::wstring> names;
    int row = 0;
    for (const SKmoSoundFile& sound : Title().sounds) {
      // Each row carries the address of its entry in the record. Comparing addresses also catches
      // a row that points to the wrong one of two sounds with the same name.
      EXPECT_EQ(List().GetItemData(row++), &sound);
      names.push_back(fs::path(kp::WideToUtf8(sound.cSoundFileName)).filename().wstring());
    }
    // Catches rows left over after the last sound.
    EXPECT_EQ(row, List().GetItemCount());
    return names;
  }
  std::wstring Status() {
    wchar_t text[256] = {};
    ::GetWindowTextW(::GetDlgItem(wizard_.m_hWnd, CKmoMainWizard::kStatusText), text, 256);
    return text;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("kmo-sounds");
  const std::string root_ = "Software\\KmoSoundsTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  // Declared before the language module and the wizard, so the host exists before they are built
  // and outlives them.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  // The wizard's pages hold their pictures until it is deleted; it goes in TearDown, before the
  // library stops, as the application's wizard goes before the program stops the library.
  std::optional<CKmoMainWizard> wizardObject_;
  // Built together with the fixture's members, so the wizard exists before SetUp runs. It has to
  // stay below wizardObject_, which it fills.
  CKmoMainWizard& wizard_ = wizardObject_.emplace();
};

TEST_F(SoundsPage, SoundsChosenInTheDialogAreMeasuredSelectedAndTotalled) {
  const fs::path folder = dir_ / "music";
  fs::create_directories(folder);
  Wav(folder / "long.wav", 200);
  Wav(folder / "short.wav", 45);
  Junk(folder / "broken.mp3");
  Junk(folder / "notes.txt");
  // No file earlier.ogg exists; the saved path serves to open the dialog in its folder.
  KbaSaveRegStringW(L"PSounds", L"LastOpenPath", Wide(folder / "earlier.ogg").c_str(), 0);
  int listed = 0;
  Run({[&] {
         EXPECT_TRUE(Title().sounds.empty());
         for (const int id : {CKmoPSounds::kIndependentMode, CKmoPSounds::kCutMode, CKmoPSounds::kFollowMode,
                              CKmoPSounds::kFitButton, CKmoPSounds::kRemoveButton}) {
           EXPECT_FALSE(Enabled(id)) << id;
         }
         // The click that follows is posted because Add shows a modal dialog: a sent message would
         // hold this step until that dialog closed, and the next step is the one that closes it.
         EXPECT_TRUE(Enabled(CKmoPSounds::kAddButton));
         ::PostMessageW(Page().m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPSounds::kAddButton, BN_CLICKED), 0);
       },
       [&] {
         // The open dialog is now the active window, as the step runs while it waits for input.
         const HWND open = ::GetActiveWindow();
         // Kept for a check after the run: of the four files in the folder, notes.txt must not be
         // listed.
         listed = static_cast<int>(::SendDlgItemMessageW(open, kFileListId, LVM_GETITEMCOUNT, 0, 0));
         for (int item = 0; item < listed; ++item) {
           LVITEMW state{};
           state.state = state.stateMask = LVIS_SELECTED;
           ::SendDlgItemMessageW(open, kFileListId, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                                 reinterpret_cast<LPARAM>(&state));
         }
         ::SetFocus(::GetDlgItem(open, kFileNameId));
         ::SendDlgItemMessageW(open, IDOK, BM_CLICK, 0, 0);
       },
       [&] {
         EXPECT_EQ(RecordOrder(), (std::vector<std::wstring>{L"broken.mp3", L"long.wav", L"short.wav"}));
         std::vector<double> lengths;
         for (const SKmoSoundFile& sound : Title().sounds) lengths.push_back(sound.dSoundLength);
         EXPECT_EQ(lengths, (std::vector<double>{0, 200, 45})) << "a sound that cannot be measured counts 0";
         // Sound mode 1: the 12 s of pictures cut the sounds.
         EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"broken.mp3 (0.0 s/0.0 s)", L"long.wav (12.0 s/3:20)",
                                                      L"short.wav (0.0 s/45.0 s)"}));
         EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
         EXPECT_TRUE(Project().bModified);
         // The total for the sounds adds the parts played, 0 + 12 + 0, not the 245 s of the files.
         EXPECT_EQ(Status(), L"2 pictures, 12.0 s; 3 sounds, 12.0 s");
         for (const int id : {CKmoPSounds::kIndependentMode, CKmoPSounds::kCutMode, CKmoPSounds::kFollowMode,
                              CKmoPSounds::kFitButton, CKmoPSounds::kRemoveButton}) {
           EXPECT_TRUE(Enabled(id)) << id;
         }
       }});
  EXPECT_EQ(listed, 3) << "the filter shows the sound files only";
  wchar_t* last = KbaLoadRegStringW(L"PSounds", L"LastOpenPath", L"", 0);
  // The path of the last file is remembered, not just the folder. canonical() resolves links in
  // the temporary folder's path, so both sides name it alike.
  EXPECT_EQ(std::wstring(last), Wide(fs::canonical(folder) / "short.wav"));
  KbaFreeLoadedStringW(last);
}

TEST_F(SoundsPage, ShowingThePageWritesNothingBackAndEachModeButtonSetsTheRecord) {
  AddSound(Wav(dir_ / "song.wav", 200));
  // 2 x (44 s + 1 s transition): 90 s of pictures.
  for (SKmoImageFile& image : Title().images) image.dImageUserLength = image.dLength = 44;
  // Set before the page is shown, so the first checks in the step can tell whether showing it
  // changed the mode or the mark.
  Title().eSoundMode = 2;
  Project().bModified = 0;
  const struct {
    // In mode 2 the pictures stretch to the music: 200 s over two pictures is 100 s each, less the
    // 1 s transition, which gives 99. In the other modes they have the user's 44 s, and mode 1
    // cuts the song to their 90 s, shown as 1:30.
    int button;
    int mode;
    const wchar_t* row;
    double pictureLength;
  } cases[] = {{CKmoPSounds::kIndependentMode, 0, L"song.wav (3:20/3:20)", 44},
               {CKmoPSounds::kCutMode, 1, L"song.wav (1:30/3:20)", 44},
               {CKmoPSounds::kFollowMode, 2, L"song.wav (3:20/3:20)", 99}};
  Run({[&] {
    EXPECT_EQ(Title().eSoundMode, 2);
    EXPECT_FALSE(Project().bModified);
    EXPECT_TRUE(Checked(CKmoPSounds::kFollowMode));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.mode);
      // Cleared before each click, so the mark checked below comes from this button alone.
      Project().bModified = 0;
      Click(c.button);
      EXPECT_EQ(Title().eSoundMode, c.mode);
      EXPECT_EQ(Rows(), std::vector<std::wstring>{c.row});
      EXPECT_EQ(Title().images.front().dLength, c.pictureLength);
      EXPECT_TRUE(Project().bModified);
      // Exactly one of the three buttons may be checked, the one for the mode just set.
      for (const auto& other : cases) EXPECT_EQ(Checked(other.button), other.mode == c.mode);
    }
  }});
}

TEST_F(SoundsPage, FittingGivesThePicturesTheMusicLessTheTransitions) {
  AddSound(Wav(dir_ / "song.wav", 60));
  // Starts in another mode than the fit leaves behind, so the check for mode 1 below shows a real
  // change.
  Title().eSoundMode = 2;
  Run({[&] {
    Project().bModified = 0;
    Click(CKmoPSounds::kFitButton);
    // 60 s over two pictures is 30 s each, less 1 s of transition: 29. The user's length is set as
    // well, so the fitted time becomes the pictures' own, and 2 x (29 + 1) is again the song's 60
    // s.
    for (const SKmoImageFile& image : Title().images) {
      EXPECT_EQ(image.dLength, 29);
      EXPECT_EQ(image.dImageUserLength, 29);
    }
    EXPECT_EQ(Title().eSoundMode, 1);
    EXPECT_TRUE(Checked(CKmoPSounds::kCutMode));
    EXPECT_TRUE(Project().bModified) << "the fit changes what the project file stores";
  }});
}

TEST_F(SoundsPage, DraggedRowsMoveTheirSoundsInTheRecord) {
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) AddSound(Wav(dir_ / name, 1));
  // Drags row 0 to the upper half of the last row (before it) or its lower half
  // (the end).
  const struct {
    // The second case starts from the order the first one left. Dragging a before c turns a, b, c
    // into b, a, c; dragging b to the end then gives a, c, b.
    bool lower;
    std::vector<std::wstring> order;
  } cases[] = {{false, {L"b.wav", L"a.wav", L"c.wav"}}, {true, {L"a.wav", L"c.wav", L"b.wav"}}};
  Run({[&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.lower);
      List().ClearSelection();
      Project().bModified = 0;
      const RECT first = List().GetItemRect(0), last = List().GetItemRect(2);
      // Item rectangles are in the list's client coordinates and the mouse calls take screen
      // points, so both points are converted before use.
      POINT from{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
      POINT to{(last.left + last.right) / 2, c.lower ? last.bottom - 3 : last.top + 3};
      ::ClientToScreen(List().m_hWnd, &from);
      ::ClientToScreen(List().m_hWnd, &to);
      null_host::MoveMouse(from);
      null_host::MouseDown(from);
      // A short move with the button down starts the drag before the pointer goes on to its
      // target.
      null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
      null_host::MoveMouse(to);
      null_host::MouseUp(to);
      null_host::AdvanceClock(1000);  // the next press is no double click
      EXPECT_EQ(RecordOrder(), c.order);
      EXPECT_TRUE(Project().bModified);
    }
  }});
}

TEST_F(SoundsPage, DroppedSoundFilesAreAddedAndBecomeTheSelection) {
  AddSound(Wav(dir_ / "first.wav", 1));
  const fs::path played = Wav(dir_ / "dropped.wav", 3);
  const fs::path unreadable = Junk(dir_ / "unreadable.ogg");
  const fs::path text = Junk(dir_ / "notes.txt");
  Run({[&] {
    Project().bModified = 0;
    // Selects the old row first, so the later check for rows 1 and 2 shows that the drop replaces
    // the selection and does not add to it.
    List().SetItemSelected(0, TRUE);
    // The text file lies between the two sounds, so leaving it out must not end the adding or
    // disturb the order.
    const kp::ComPtr<IDataObject> data = FileData({played, text, unreadable});
    RECT window{};
    ::GetWindowRect(List().m_hWnd, &window);
    // A drop target is given screen coordinates, so the middle of the window rectangle is used as
    // it is.
    const POINTL at{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
    IDropTarget* target = &List();
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(data.Get(), 0, at, &effect);
    // The effect is both input and output: DragEnter may have changed it, so the allowed effect is
    // set again for the drop.
    effect = DROPEFFECT_COPY;
    target->Drop(data.Get(), 0, at, &effect);
    EXPECT_EQ(RecordOrder(), (std::vector<std::wstring>{L"first.wav", L"dropped.wav", L"unreadable.ogg"}));
    EXPECT_EQ(Title().sounds.back().dSoundLength, 0);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Project().bModified);
    // 1 + 3 + 0 s; that is less than the pictures' 12 s, so nothing is cut.
    EXPECT_EQ(Status(), L"2 pictures, 12.0 s; 3 sounds, 4.0 s");
  }});
}

TEST_F(SoundsPage, TheRemoveButtonAndTheDeleteKeyRemoveTheSelectedSounds) {
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) AddSound(Wav(dir_ / name, 1));
  // Each way removes the middle row once it is the only one selected.
  auto selectMiddle = [this] {
    List().ClearSelection();
    List().SetItemSelected(1, TRUE);
    ::SendMessageW(Page().m_hWnd, WM_EXTLIST_NOTIFY, MAKEWPARAM(0, kExtListCurrentChanged), 0);
    Project().bModified = 0;
  };
  std::vector<std::vector<std::wstring>> left;
  std::vector<BOOL> modified;
  // Runs as a step of its own, because the posted key is not handled until the step that posted it
  // has returned to the modal loop. It also saves the change mark before Run clears it.
  auto note = [&] {
    left.push_back(RecordOrder());
    modified.push_back(Project().bModified);
  };
  Run({[&] {
         selectMiddle();
         Click(CKmoPSounds::kRemoveButton);
       },
       note,
       [&] {
         selectMiddle();
         // Posted, so that the wizard's modal loop hands the key to the list.
         ::SetFocus(List().m_hWnd);
         ::PostMessageW(List().m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
       },
       note});
  // The first removal takes b from a, b, c. Row 1 is then c, so the second leaves a alone.
  EXPECT_EQ(left, (std::vector<std::vector<std::wstring>>{{L"a.wav", L"c.wav"}, {L"a.wav"}}));
  EXPECT_EQ(modified, (std::vector<BOOL>{TRUE, TRUE}));
}

TEST_F(SoundsPage, TheTitleSelectorShowsAnotherTitlesSoundsWithoutMarkingAChange) {
  Project().iSlideshowCount = 2;
  Project().slideshows[0].cName = L"Summer";
  Project().slideshows[1].cName = L"Winter";
  // Sounds go to the current title, so the second title is made current just while its sound is
  // added.
  Project().iCurrentSlideshow = 1;
  AddSound(Wav(dir_ / "snow.wav", 1));
  Project().iCurrentSlideshow = 0;
  Run({[&] {
    const HWND selector = Control(CKmoPSounds::kTitleSelector);
    EXPECT_EQ(::SendMessageW(selector, CB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(Rows().empty());
    // CB_SETCURSEL sends no notice to the parent, so the CBN_SELCHANGE that a user's choice would
    // cause is sent by hand after it.
    Project().bModified = 0;
    ::SendMessageW(selector, CB_SETCURSEL, 1, 0);
    ::SendMessageW(Page().m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPSounds::kTitleSelector, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(selector));
    EXPECT_EQ(Project().iCurrentSlideshow, 1);
    // Reads the record of the newly chosen title and checks that the list's rows now point into
    // it.
    EXPECT_EQ(RecordOrder(), std::vector<std::wstring>{L"snow.wav"});
    EXPECT_TRUE(Enabled(CKmoPSounds::kFitButton));
    EXPECT_FALSE(Project().bModified);
  }});
}

}  // namespace
