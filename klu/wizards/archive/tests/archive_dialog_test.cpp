// SPDX-License-Identifier: GPL-3.0-or-later
// The archive submission dialog on the headless host over real JPEG files and a configuration
// file of the test's own: what the panel's rows hold reaches each photo's record and the
// common values, sending writes the numbered files that exiftool reads back, and the dialog
// stops with its messages on a missing configuration, an unshown photo or a required value.
#include "klu/wizards/archive/archive_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klu/controls/panels/panel_container.h"
#include "klu/controls/panels/panel_list.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "klu/gps/gps_track.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/filters/image_preview.h"
#include "klu/wizards/archive/tests/archive_fixtures.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

class ArchiveDialog : public ShellDialogTest {
 protected:
  ArchiveDialog() : ShellDialogTest("Software\\Kelvo\\ArchiveDialogTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    DefineArchiveFields(ArchiveFieldKeys());
    dir_ = kelvo::test::MakeTempDir("archive");
    settings_ = fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelvo";
    fs::create_directories(settings_);
    WriteConfig(L"<config><departments><department name=\"Stavební\" short=\"OS\"><section name=\"Mosty\"/>"
                L"</department><department name=\"Kultura\" short=\"OK\"/></departments>"
                L"<identificators><identificator name=\"A-17\"/></identificators>"
                L"<output path=\"" + (dir_ / "Archiv").wstring() +
                L"\\{USRF#'kua:Department'}\\{USRF#'kua:Section'}\" filename=\"{USRF#'kua:DocumentID'}-\"/>"
                L"</config>");
    photos_ = {SourcePhoto(dir_, "one.jpg", {}).wstring(), SourcePhoto(dir_, "two.jpg", {}).wstring()};
  }
  void TearDown() override {
    fs::remove(settings_ / "kua_config.xml");
    KimSetCustomInfoXMLPath(nullptr, 1);
    ShellDialogTest::TearDown();
  }
  void WriteConfig(const std::wstring& text) {
    kelvo::test::WriteFileBytes(settings_ / "kua_config.xml", Utf16File(text, true));
  }
  INT_PTR Run(COKRSDialog& dialog, std::vector<std::function<void()>> steps) {
    Steps(std::move(steps));
    return dialog.DoModal();
  }
  // Types the text into a row's control, as the user would.
  static void Type(COKRSDialog& dialog, int row, const std::wstring& text) {
    ::SetWindowTextW(dialog.Panel()->GetItemWnd(row)->m_hWnd, text.c_str());
  }
  // Fills every required text row of the current photo.
  static void FillRequired(COKRSDialog& dialog) {
    for (int row : {kArchiveAuthor, kArchiveCopyright, kArchiveTitle, kArchiveCity, kArchiveStreet}) {
      Type(dialog, row, L"v" + std::to_wstring(row));
    }
    Type(dialog, kArchiveDocumentId, L"A-17");
  }
  static std::function<void()> Answer(std::wstring* message, int button) {
    return [message, button] {
      if (message != nullptr) *message = ActiveMessage();
      ClickInActive(button);
    };
  }

  fs::path dir_, settings_;
  std::vector<std::wstring> photos_;
};

// Each text row is read into the record of the photo it was typed for; the combo boxes, the
// agenda and the check boxes into the common values; Cancel's Yes writes them into the sources.
TEST_F(ArchiveDialog, RowsReachThePhotoRecordAndTheCommonValues) {
  COKRSDialog dialog(nullptr, photos_);
  struct Row {
    int id;
    const wchar_t* text;
  };
  const Row rows[] = {{kArchiveAuthor, L"Jana"},      {kArchiveCopyright, L"Město"}, {kArchiveLogin, L"jn"},
                      {kArchiveTitle, L"Most"},       {kArchiveDescription, L"Popis"}, {kArchiveCity, L"Brno"},
                      {kArchiveStreet, L"Husova"},    {kArchiveHouseNumber, L"12"},  {kArchiveOrientationNumber, L"3a"},
                      {kArchiveLandRegister, L"Veveří"}, {kArchiveParcel, L"117/2"}};
  std::wstring sections;
  Run(dialog, {[&] {
                 for (const Row& row : rows) Type(dialog, row.id, row.text);
                 ::SendMessageW(dialog.Panel()->GetItemWnd(COKRSDialog::kSectionId)->m_hWnd, CB_SETCURSEL, 1, 0);
                 dialog.Panel()->SetItemValue(COKRSDialog::kAgendaId, 1);
                 dialog.Panel()->SetItemValue(kArchiveQuickFix, 1);
                 ClickInActive(COKRSDialog::kNextId);
               },
               [&] {
                 // The second photo keeps the values typed for the first where it uses them.
                 EXPECT_EQ(dialog.Current(), 1);
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDYES)});
  const ArchivePhotoData* first = dialog.Photo(0);
  ASSERT_NE(first, nullptr);
  for (const Row& row : rows) EXPECT_EQ(kp::WideToUtf8(first->texts[row.id]), kp::WideToUtf8(row.text)) << row.id;
  EXPECT_EQ(first->texts[kArchiveGps], L"žádné");
  EXPECT_FALSE(first->texts[kArchiveDate].empty());
  const ArchivePhotoData* second = dialog.Photo(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->texts[kArchiveAuthor], L"Jana");
  EXPECT_EQ(second->texts[kArchiveStreet], L"Husova");
  EXPECT_EQ(dialog.Common().department, L"Stavební");
  EXPECT_EQ(dialog.Common().section, L"Mosty");
  EXPECT_TRUE(dialog.Common().agenda);
  EXPECT_TRUE(dialog.Common().enhance);
  EXPECT_FALSE(dialog.Common().sign);
  // Cancel's Yes wrote the values into both sources.
  EXPECT_EQ(ArchiveTag(kp::WideToUtf8(photos_[0]), "XMP-kua:Street"), "Husova");
  EXPECT_EQ(ArchiveTag(kp::WideToUtf8(photos_[1]), "XMP-kua:Section"), "Mosty");
}

// The centre of a window's rectangle, in screen coordinates.
POINT ScreenCentre(HWND window, RECT rect) {
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::ClientToScreen(window, &centre);
  return centre;
}

SIZE PreviewSize(COKRSDialog& dialog) {
  SIZE size{};
  const BOOL shown = dialog.Preview().Pane().GetImageSize(&size.cx, &size.cy);
  return shown ? size : SIZE{};
}

// The photos stand in the list as thumbnail cells in the order given; a click on another cell
// stores the panel into the photo it leaves, shows the new one in the preview and makes its
// record the item's data; turning shows the photo turned.
TEST_F(ArchiveDialog, AClickInTheThumbnailListShowsThatPhoto) {
  COKRSDialog dialog(nullptr, photos_);
  Run(dialog, {[&] {
                 COKRSListCtrl& list = dialog.List();
                 EXPECT_EQ(list.GetItemSize().cx, 120);
                 EXPECT_EQ(list.GetItemSize().cy, 90);
                 EXPECT_EQ(list.viewMode, kExtListGrid);
                 EXPECT_EQ(list.GetItemCount(), 2);
                 for (int i = 0; i < list.GetItemCount(); ++i) EXPECT_EQ(list.GetItemText(i), photos_[i]) << i;
                 EXPECT_EQ(list.GetCurSel(), 0);
                 EXPECT_EQ(list.GetItemData(0), dialog.Photo(0));
                 EXPECT_EQ(list.GetItemData(1), nullptr) << "no record before it is shown";
                 EXPECT_EQ(PreviewSize(dialog).cx, 64);
                 Type(dialog, kArchiveTitle, L"Most");
                 kp::ui::null_host::Click(ScreenCentre(list.m_hWnd, list.GetItemRect(1)));
               },
               [&] {
                 EXPECT_EQ(dialog.Current(), 1);
                 EXPECT_EQ(dialog.List().GetItemData(1), dialog.Photo(1));
                 EXPECT_TRUE(dialog.Photo(0) != nullptr && dialog.Photo(0)->texts[kArchiveTitle] == L"Most");
                 ClickInActive(COKRSDialog::kTurnRightId);
               },
               [&] {
                 EXPECT_EQ(PreviewSize(dialog).cx, 48) << "turned";
                 EXPECT_EQ(PreviewSize(dialog).cy, 64);
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDNO)});
}

// A dialog too low for every row lets the side panel scroll: a turn of the wheel down moves the
// rows up, and the panel list's scroll bar stays beside them.
TEST_F(ArchiveDialog, TheSidePanelScrollsWhenItsRowsDoNotFit) {
  COKRSDialog dialog(nullptr, {photos_[0]});
  Run(dialog, {[&] {
                 RECT frame{};
                 ::GetWindowRect(dialog.m_hWnd, &frame);
                 ::MoveWindow(dialog.m_hWnd, frame.left, frame.top, frame.right - frame.left, 300, TRUE);
               },
               [&] {
                 CExtPanelCtrl* list = dialog.PanelList();
                 EXPECT_TRUE(list->GetScrollBar().IsScrollable());
                 RECT before{}, barBefore{};
                 ::GetWindowRect(dialog.Panel()->m_hWnd, &before);
                 ::GetWindowRect(list->GetScrollBar().m_hWnd, &barBefore);
                 ::SendMessageW(list->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
                 RECT after{}, barAfter{};
                 ::GetWindowRect(dialog.Panel()->m_hWnd, &after);
                 ::GetWindowRect(list->GetScrollBar().m_hWnd, &barAfter);
                 EXPECT_LT(after.top, before.top);
                 EXPECT_TRUE(::EqualRect(&barAfter, &barBefore)) << barAfter.top << " from " << barBefore.top;
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDNO)});
}

// A size change draws the preview fast; a second later it draws the photo at full quality
// again, fitted into its new size, and the cursor is put back where it stands, so the window
// under it sets its own shape over the one the drag of the border left.
TEST_F(ArchiveDialog, AResizeDrawsThePreviewFastUntilASecondLaterWhenItRefits) {
  const fs::path large = dir_ / "large.jpg";
  const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "1600x1200", "gradient:navy-orange", large.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  COKRSDialog dialog(nullptr, {large.wstring()});
  Run(dialog, {[&] {
                 auto& pane = static_cast<CImagePreview2&>(dialog.Preview().Pane());
                 EXPECT_FALSE(pane.IsFastDraw()) << "before the resize";
                 RECT frame{}, shown{};
                 ::GetWindowRect(dialog.m_hWnd, &frame);
                 ::GetWindowRect(pane.m_hWnd, &shown);
                 null_host::MoveMouse(POINT{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2});
                 const HCURSOR own = null_host::CursorShape();
                 const HCURSOR sizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
                 ASSERT_NE(own, sizing);
                 ::SetCursor(sizing);
                 ::MoveWindow(dialog.m_hWnd, frame.left, frame.top, frame.right - frame.left + 200,
                              frame.bottom - frame.top + 150, TRUE);
                 null_host::PumpMessages();
                 EXPECT_TRUE(pane.IsFastDraw());
                 EXPECT_EQ(pane.GetLastQuality(), 0) << "drawn fast at the new size";
                 const int renders = pane.GetRenderCount();
                 null_host::AdvanceClock(PreviewResizeDelay::kDelayMs - 1);
                 EXPECT_TRUE(pane.IsFastDraw());
                 null_host::AdvanceClock(1);
                 EXPECT_FALSE(pane.IsFastDraw());
                 EXPECT_GT(pane.GetRenderCount(), renders);
                 EXPECT_EQ(pane.GetLastQuality(), 3) << "at full quality, fitted";
                 RECT view{};
                 ::GetClientRect(pane.m_hWnd, &view);
                 const RECT image = pane.GetImageRect();
                 EXPECT_TRUE(image.bottom - image.top == view.bottom || image.right - image.left == view.right);
                 EXPECT_EQ(null_host::CursorShape(), own) << "the pane's own cursor again";
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDNO)});
}

// A check box row draws its caption bold when its parameter is required (the agenda is by
// default, the enhancement is not).
TEST_F(ArchiveDialog, ARequiredCheckBoxIsBold) {
  COKRSDialog dialog(nullptr, {photos_[0]});
  int agenda = -1, enhance = -1;
  Run(dialog, {[&] {
                 const auto bold = [&](int id) {
                   return static_cast<CThemeCheckBox*>(dialog.Panel()->FindItem(id)->pControl)->bold;
                 };
                 agenda = bold(COKRSDialog::kAgendaId);
                 enhance = bold(kArchiveQuickFix);
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDNO)});
  EXPECT_EQ(agenda, 1);
  EXPECT_EQ(enhance, 0);
}

// Sending writes one numbered file per photo below the configured folder; an empty section
// leaves no empty folder.
TEST_F(ArchiveDialog, OkSendsEveryPhotoAndAsksAboutTheSources) {
  COKRSDialog dialog(nullptr, photos_);
  std::wstring question;
  const INT_PTR result = Run(dialog, {[&] {
                                        FillRequired(dialog);
                                        ClickInActive(COKRSDialog::kNextId);
                                      },
                                      [&] {
                                        FillRequired(dialog);
                                        ClickInActive(IDOK);
                                      },
                                      Answer(&question, IDNO)});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(question.substr(0, 37), L"Fotografie byly odeslány do úložiště.");
  const fs::path folder = dir_ / "Archiv/Stavební";
  EXPECT_EQ(ArchiveTag(folder / "A-17-0001.jpg", "XMP-kua:Department"), "Stavební");
  EXPECT_EQ(ExifValue(folder / "A-17-0002.jpg", "XMP-dc:Title"), "v5");
}

TEST_F(ArchiveDialog, APhotoNeverShownStopsTheSending) {
  COKRSDialog dialog(nullptr, photos_);
  std::wstring message;
  Run(dialog, {[&] {
                 FillRequired(dialog);
                 ClickInActive(IDOK);
               },
               Answer(&message, IDOK),
               [&] {
                 EXPECT_EQ(dialog.Current(), 1);
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDNO)});
  EXPECT_EQ(kp::WideToUtf8(message), "Obrázku \"" + kp::WideToUtf8(photos_[1]) + "\" nebyly zadány žádné parametry.");
  EXPECT_FALSE(fs::exists(dir_ / "Archiv"));
}

TEST_F(ArchiveDialog, AnEmptyRequiredValueStopsTheSending) {
  COKRSDialog dialog(nullptr, {photos_[0]});
  std::wstring message;
  Run(dialog, {[&] {
                 FillRequired(dialog);
                 Type(dialog, kArchiveTitle, L"");
                 ClickInActive(IDOK);
               },
               Answer(&message, IDOK), [] { ClickInActive(IDCANCEL); }, Answer(nullptr, IDNO)});
  EXPECT_EQ(kp::WideToUtf8(message), "Parametr \"Název\" je povinný, musí být zadán.");
  EXPECT_FALSE(fs::exists(dir_ / "Archiv"));
}

TEST_F(ArchiveDialog, AMissingConfigurationClosesTheDialog) {
  fs::remove(settings_ / "kua_config.xml");
  COKRSDialog dialog(nullptr, photos_);
  std::wstring message;
  EXPECT_EQ(Run(dialog, {Answer(&message, IDOK)}), IDCANCEL);
  EXPECT_EQ(kp::WideToUtf8(message), "Nelze nalézt konfigurační soubor \"kua_config.xml\".");
}

}  // namespace

namespace {

// A track whose points all lie after the photos were taken: every photo with a record gets the
// position of its first point (the track files are sorted together), the others none.
TEST_F(ArchiveDialog, TrackFilesGiveEveryShownPhotoAPosition) {
  const fs::path later = dir_ / "later.gpx", earlier = dir_ / "earlier.gpx";
  const std::string head = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"test\" "
                           "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>";
  kelvo::test::WriteFileBytes(later, head + "<trkpt lat=\"50.0\" lon=\"17.0\"><time>2025-01-01T11:00:00Z</time>"
                                            "</trkpt></trkseg></trk></gpx>");
  kelvo::test::WriteFileBytes(earlier, head + "<trkpt lat=\"-49.5\" lon=\"-16.25\"><time>2025-01-01T10:00:00Z"
                                              "</time></trkpt></trkseg></trk></gpx>");
  photos_.push_back(SourcePhoto(dir_, "three.jpg", {}).wstring());
  COKRSDialog dialog(nullptr, photos_);
  Run(dialog, {[] { ClickInActive(COKRSDialog::kNextId); },
               [&] {
                 dialog.AssignGpsFromTracks({later.wstring(), earlier.wstring()});
                 ClickInActive(IDCANCEL);
               },
               Answer(nullptr, IDNO)});
  for (int i : {0, 1}) {
    const ArchivePhotoData* photo = dialog.Photo(i);
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->has_gps) << i;
    EXPECT_NEAR(TrackCoordinateToDegrees(&photo->latitude), -49.5, 1e-6) << i;
    EXPECT_NEAR(TrackCoordinateToDegrees(&photo->longitude), -16.25, 1e-6) << i;
    EXPECT_EQ(photo->texts[kArchiveGps].substr(0, 4), L"49° ") << i;
  }
  EXPECT_EQ(dialog.Photo(2), nullptr);
}

}  // namespace
