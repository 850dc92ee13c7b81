// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures page run in the main wizard on the headless host with the language module:
// the picture list's lines and moves, pictures chosen several at once in the file dialog,
// files dropped on the list, a row dragged to the end, removal, pictures moved to another
// slideshow, Next refused for a slideshow without pictures, and the pan-and-zoom settings of the selected pictures: each motion chosen,
// the editor's rectangles taken as the custom motion, a size typed into a spin, and showing the
// selection writing nothing back.
#include "kmo/app/images_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "kmo/app/main_wizard.h"
#include "kmo/app/tests/images_page_fixture.h"
#include "kmo/engine/code_names.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/ole.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace images_page_test;

// Calls the static line functions directly, so no wizard is run. Transition 0 gets its name alone;
// any duration stored with it is left out.
TEST_F(ImagesPage, RowLinesShowTransitionWithItsDurationFitAndNameWithLength) {
  struct Case {
    int transition;
    double duration, length;
    const wchar_t* path;
    bool durationShown;
    const wchar_t* nameLine;
  };
  const Case cases[] = {{0, 2.0, 5.0, L"/photos/trip/beach.jpg", false, L"beach.jpg (5.0 s)"},
                        {5, 1.5, 7.25, L"/photos/sea.tif", true, L"sea.tif (7.2 s)"}};
  for (const Case& c : cases) {
    SKmoImageFile image;
    image.eTransition = c.transition;
    image.dTransitionDuration = c.duration;
    image.dLength = c.length;
    image.cImageFileName = c.path;
    const std::wstring transition = CKmoImagesList::TransitionLine(image).GetString();
    const std::wstring name = GetTransitionName(c.transition, L"", TRUE).GetString();
    // The expected " (1.5 s)" is fixed text, so it fits only a case whose duration is 1.5.
    EXPECT_EQ(transition, c.durationShown ? name + L" (1.5 s)" : name);
    EXPECT_EQ(std::wstring(CKmoImagesList::FitLine(image).GetString()), std::wstring(GetFitModeName(1).GetString()));
    EXPECT_FALSE(CKmoImagesList::FitLine(image).IsEmpty());
    EXPECT_EQ(std::wstring(CKmoImagesList::NameLine(image).GetString()), c.nameLine);
  }
}

// The pictures and the rows are two separate sequences that must stay in step. MoveImage reorders
// the pictures and answers whether there was anything to move; the rows follow through MoveItem
// only when it says yes.
TEST_F(ImagesPage, MovesKeepTheSlideshowsOrderEqualToTheRows) {
  struct Case {
    int from, before, answer;
    const wchar_t* order;
  };
  // The target is the row to insert before, counted before the move: row 0 before row 3 puts a
  // between c and d. A target of -1 means the end, and a row before itself is no move and answers
  // 0.
  const Case cases[] = {{0, 3, 1, L"b.jpg c.jpg a.jpg d.jpg"},
                        {2, -1, 1, L"a.jpg b.jpg d.jpg c.jpg"},
                        {1, 1, 0, L"a.jpg b.jpg c.jpg d.jpg"}};
  for (const Case& c : cases) {
    std::list<SKmoImageFile> images;
    CKmoImagesList list;
    list.Bind(&images);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
      images.emplace_back().cImageFileName = Wide(dir_ / name);
      ExtListItem* row = NewExtListItem(images.back().cImageFileName.c_str());
      // Each row points at its picture in the list. std::list keeps elements where they are when
      // others are added, so the pointers set in earlier rounds remain good.
      row->data = &images.back();
      list.AddItem(row, FALSE, FALSE);
    }
    EXPECT_EQ(list.MoveImage(c.from, c.before), c.answer);
    if (c.answer) list.MoveItem(c.from, c.before);
    EXPECT_EQ(Names(images), c.order) << c.from << " before " << c.before;
    EXPECT_EQ(RowNames(list), c.order);
  }
}

// Drives the file dialog by its controls while it is open inside the first step. The later steps
// run in the dialog's own loop until it closes.
TEST_F(ImagesPage, PicturesChosenTogetherAreAppendedSelectedAndOnlyTheLastPathIsKept) {
  AddPhotos(0, {"a.jpg"});
  std::wstring folderShown;
  Run({[&] { ::SendMessageW(PageItem(CKmoPImages::kAddButton), BM_CLICK, 0, 0); },
       [&] {
         // A folder typed as the name and confirmed opens that folder and leaves the dialog up, so
         // the next step can pick files from it.
         const HWND dialog = ::GetActiveWindow();
         ::SetDlgItemTextW(dialog, kFileNameId, Wide(dir_ / "").c_str());
         ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
       },
       [&] {
         const HWND dialog = ::GetActiveWindow();
         // Item 0 is left out: it is a.jpg, which the slideshow already has.
         for (int item : {1, 2, 3}) {
           LVITEMW state{};
           state.state = state.stateMask = LVIS_SELECTED;
           ::SendDlgItemMessageW(dialog, kFileListId, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
         }
         ::SetFocus(::GetDlgItem(dialog, kFileNameId));
         ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
       },
       [&] {
         EXPECT_EQ(Record(), L"a.jpg b.jpg c.jpg d.jpg");
         EXPECT_EQ(RowNames(List()), Record());
         for (int row = 0; row < 4; ++row) EXPECT_EQ(List().IsItemSelected(row), row > 0) << row;
         EXPECT_TRUE(wizard_.Project().bModified);
         EXPECT_TRUE(::IsWindowEnabled(PageItem(CKmoPImages::kRemoveButton)));
       }});
  // Three files were chosen but one path is stored, that of the last. The returned string belongs
  // to the caller and goes back through KbaFreeLoadedStringW.
  wchar_t* stored = KbaLoadRegStringW(L"PImages", L"LastOpenPath", L"", 0);
  EXPECT_EQ(std::wstring(stored), Wide(dir_ / "d.jpg"));
  KbaFreeLoadedStringW(stored);
}

TEST_F(ImagesPage, FilesDroppedOnTheListAreAppendedInOrderAndLaidOut) {
  AddPhotos(0, {"a.jpg"});
  Run({[&] {
    // The names are joined as CF_HDROP wants them: each ends in a null and one more null ends the
    // list. The nulls are appended as single characters, because a literal containing them would
    // be cut at the first. The order c, b, d is not alphabetical, so a sorted insertion would be
    // noticed.
    std::wstring names =
        Wide(dir_ / "c.jpg") + L'\0' + Wide(dir_ / "b.jpg") + L'\0' + Wide(dir_ / "d.jpg") + L'\0' + L'\0';
    std::vector<uint8_t> bytes(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    // The header's first field is the offset of the names from the start of the block, here
    // directly behind the header; the last field says that they are wide characters.
    const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
    const kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject({{CF_HDROP, {}, bytes}});
    const POINT centre = Centre(0);
    const POINTL at{centre.x, centre.y};
    IDropTarget* target = &List();
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(data.Get(), 0, at, &effect);
    // The effect is both input and output, so what DragEnter answered is replaced by the offered
    // copy before the drop.
    effect = DROPEFFECT_COPY;
    target->Drop(data.Get(), 0, at, &effect);
    EXPECT_EQ(Record(), L"a.jpg c.jpg b.jpg d.jpg");
    EXPECT_EQ(RowNames(List()), Record());
    EXPECT_FALSE(List().IsItemSelected(0)) << "a drop clears the selection";
    EXPECT_TRUE(List().IsItemSelected(3));
    EXPECT_TRUE(wizard_.Project().bModified);
    // The list's layout counts the dropped rows, with the scroll bar exactly when they do not fit.
    RECT client{};
    ::GetClientRect(List().m_hWnd, &client);
    EXPECT_EQ(List().GetTotalRows(), 4);
    // Four times 69 is 276, so the bar must be visible at a client height of 275 and hidden at
    // 276.
    EXPECT_EQ(List().IsScrollBarVisible() != FALSE, 4 * 69 > client.bottom) << client.bottom;
  }});
}

// Plays a real drag through the host's mouse, so the list's own hit testing and drop handling
// decide where the row goes.
TEST_F(ImagesPage, ARowDraggedToTheEndMovesItsPictureThereAndTheLengthsFollow) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  Run({[&] {
    // Only the user's length is set and dLength is left as it was. Finding 9.0 in dLength after
    // the drop therefore proves that the move recomputed the lengths.
    wizard_.Project().slideshows[0].images.front().dImageUserLength = 9.0;
    const POINT from = Centre(0);
    const RECT last = List().GetItemRect(2);
    // Two pixels above the lower edge of the last row, so the drop falls behind that row and not
    // before it.
    POINT to{(last.left + last.right) / 2, last.bottom - 2};
    ::ClientToScreen(List().m_hWnd, &to);
    null_host::MoveMouse(from);
    null_host::MouseDown(from);
    // A short move with the button held comes first, enough to count as a drag and not as a click.
    null_host::MoveMouse(POINT{from.x + 8, from.y + 8});
    null_host::MoveMouse(to);
    null_host::MouseUp(to);
    EXPECT_EQ(Record(), L"b.jpg c.jpg a.jpg");
    EXPECT_EQ(RowNames(List()), Record());
    EXPECT_EQ(wizard_.Project().slideshows[0].images.back().dLength, 9.0) << "the lengths are recomputed";
  }});
}

TEST_F(ImagesPage, RemovingEveryPictureEmptiesTheListAndNextThenStaysOnThatSlideshow) {
  wizard_.Project().iSlideshowCount = 2;
  wizard_.Project().slideshows[1].cName = L"Harbour";
  AddPhotos(0, {"a.jpg"});
  AddPhotos(1, {"b.jpg", "c.jpg"});
  // The test starts on the first slideshow and reaches the second through the chooser, as a user
  // would.
  wizard_.Project().iCurrentSlideshow = 0;
  std::wstring told;
  // CB_SETCURSEL changes the chooser without telling the parent, so CBN_SELCHANGE is sent by hand
  // after it, here and when going back to the first slideshow. Next is posted at the end of the
  // step because it brings up a message box.
  Run({[&] {
         ::SendMessageW(PageItem(CKmoPImages::kSlideshowChooser), CB_SETCURSEL, 1, 0);
         ::SendMessageW(wizard_.ImagesPage().m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages::kSlideshowChooser, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(PageItem(CKmoPImages::kSlideshowChooser)));
         EXPECT_EQ(RowNames(List()), L"b.jpg c.jpg");
         null_host::Click(Centre(0));
         // Shift held over the second click extends the selection from the first row, so Remove
         // takes both pictures.
         null_host::KeyDown(VK_SHIFT);
         null_host::Click(Centre(1));
         null_host::KeyUp(VK_SHIFT);
         ::SendMessageW(PageItem(CKmoPImages::kRemoveButton), BM_CLICK, 0, 0);
         EXPECT_EQ(List().GetItemCount(), 0);
         EXPECT_TRUE(wizard_.Project().slideshows[1].images.empty());
         EXPECT_FALSE(::IsWindowEnabled(PageItem(CKmoPImages::kRemoveButton)));
         ::SendMessageW(PageItem(CKmoPImages::kSlideshowChooser), CB_SETCURSEL, 0, 0);
         ::SendMessageW(wizard_.ImagesPage().m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages::kSlideshowChooser, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(PageItem(CKmoPImages::kSlideshowChooser)));
         ::PostMessageW(wizard_.m_hWnd, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
       },
       [&] {
         const HWND box = ActiveMessageBox();
         // With no box open the wizard itself would be the active window; the ASSERT keeps the
         // step from pressing OK on it.
         ASSERT_NE(box, wizard_.m_hWnd);
         // 0xFFFF is the id of a message box's text, the static control numbered -1.
         told = ItemText(box, 0xFFFF);
         Press(box, IDOK);
       },
       [&] {
         EXPECT_EQ(wizard_.GetActivePage(), &wizard_.ImagesPage());
         // The first slideshow was current when Next was pressed and it has a picture. Next still
         // finds the empty second one, makes it current and stays on the page.
         EXPECT_EQ(wizard_.Project().iCurrentSlideshow, 1);
         EXPECT_EQ(::SendMessageW(PageItem(CKmoPImages::kSlideshowChooser), CB_GETCURSEL, 0, 0), 1);
       }});
  EXPECT_NE(told.find(L"Harbour"), std::wstring::npos) << kp::WideToUtf8(told);
}

// The only test here that waits for a real thread, so it sleeps in real time; the host's clock
// would not make the worker any faster.
TEST_F(ImagesPage, EveryRowGetsItsThumbnailFromTheMediaWorker) {
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* media = KdaContextCreate_V6W(0, 0);
  ASSERT_NE(media, nullptr);
  // The project gets its media context before the pictures are added and the wizard is shown, so
  // the rows have a worker to ask.
  wizard_.Project().appContext = media;
  AddPhotos(0, {"a.jpg", "b.jpg"});
  // Each paint of a row delivers the worker's finished thumbnails; the rows are painted until
  // all have theirs (or the patience ends).
  Run({[&] {
    // True once no row is without a thumbnail; 0 stands for one that has not arrived.
    const auto all = [&] {
      for (int row = 0; row < List().GetItemCount(); ++row) {
        if (List().GetItem(row)->thumbnail == 0) return false;
      }
      return true;
    };
    // At most 1000 rounds of 10 ms, so a worker that never delivers costs about ten seconds and
    // then fails the checks below.
    for (int round = 0; round < 1000 && !all(); ++round) {
      ::InvalidateRect(List().m_hWnd, nullptr, FALSE);
      ::UpdateWindow(List().m_hWnd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }});
  for (int row = 0; row < 2; ++row) {
    ASSERT_NE(List().GetItem(row), nullptr);
    EXPECT_NE(List().GetItem(row)->thumbnail, 0) << row;
  }
  // The context is closed before the media library is stopped.
  KdaContextClose(media);
  KdaDone();
}

// Reads the preview's end time to tell whether a refresh has happened. The picture is changed
// behind the page's back, so the end time moves only when the preview is built again.
TEST_F(ImagesPage, TheCurrentPictureIsPreviewedAndASeriesOfEditsRefreshesThePreviewOnceAfterTheLast) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  double before = 0;
  Run({[&] {
         EXPECT_EQ(wizard_.ImagesPage().Preview().PlayTo(), 0.0) << "nothing is previewed before a choice";
         null_host::Click(Centre(1));
         before = wizard_.ImagesPage().Preview().PlayTo();
         EXPECT_GT(before, 0.0) << "the chosen picture is previewed at once";
         // One more second of transition makes the refreshed preview end one second later, which
         // is the difference the last step looks for.
         std::next(wizard_.Project().slideshows[0].images.begin())->dTransitionDuration += 1.0;
         wizard_.ImagesPage().RestartPreview(CKmoPImages::kPlayTimer);
         null_host::AdvanceClock(200);
       },
       [&] {
         EXPECT_EQ(wizard_.ImagesPage().Preview().PlayTo(), before);
         // The second restart uses the other timer. It has to cancel the first as well: by the
         // next check 200 ms plus the delay less one have passed since the first edit, long enough
         // for the first timer to have fired.
         wizard_.ImagesPage().RestartPreview(CKmoPImages::kRefreshTimer);
         null_host::AdvanceClock(CKmoPImages::kRestartDelay - 1);
       },
       [&] {
         EXPECT_EQ(wizard_.ImagesPage().Preview().PlayTo(), before) << "a new edit put the refresh off";
         // Two milliseconds after stopping one short takes the clock past the deadline, not merely
         // onto it.
         null_host::AdvanceClock(2);
       },
       [&] { EXPECT_DOUBLE_EQ(wizard_.ImagesPage().Preview().PlayTo(), before + 1.0); }});
}

TEST_F(ImagesPage, TheFilterListsEveryReadableFormatAndJoinsOnlyShortExtensions) {
  const std::wstring filter = CKmoPImages::ImportFilter();
  // The filter is a run of name|pattern| pairs. This cuts out the first pair, up to and including
  // its second bar; the bar is kept because the check below needs it to recognise the last
  // pattern.
  const std::wstring all = filter.substr(0, filter.find(L'|', filter.find(L'|') + 1) + 1);
  EXPECT_EQ(all.rfind(L"All pictures|*", 0), 0u) << kp::WideToUtf8(all);
  for (int index = 0; index < KIMCountImportFormats(); ++index) {
    KimFormatEnumRecord format{};
    ASSERT_TRUE(KIMEnumerateImportFormatsW(index, &format));
    const std::wstring extension = format.extension;
    EXPECT_NE(filter.find(std::wstring(format.name) + L"|*" + extension + L"|"), std::wstring::npos);
    // The character after the extension is part of the search, either a semicolon or the closing
    // bar. Without it a short extension would also be found at the start of a longer one.
    const bool joined = all.find(L"*" + extension + L";") != std::wstring::npos || all.find(L"*" + extension + L"|") != std::wstring::npos;
    // The dot counts towards the five characters, so .tiff is joined and an extension one letter
    // longer is not, though it still has an entry of its own.
    EXPECT_EQ(joined, extension.size() <= 5) << kp::WideToUtf8(extension);
  }
}

// Takes the item's position, not the motion's code. Setting the selection sends no notification,
// so the sub-page is told separately.
void ChooseMotionItem(CKmoPImages_PanZoom& sub, int item) {
  ::SendMessageW(sub.motionChooser.m_hWnd, CB_SETCURSEL, item, 0);
  ::SendMessageW(sub.m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages_PanZoom::kMotionChooser, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(sub.motionChooser.m_hWnd));
}

// Copies the four numbers into a vector, so that EXPECT_EQ compares and prints the values; two
// plain arrays would be compared by address.
std::vector<double> Rect(const double rect[4]) { return {rect, rect + 4}; }

TEST_F(ImagesPage, EachMotionChosenReachesEverySelectedPictureAndTheCustomItemKeepsTheirRectangles) {
  struct Case {
    int item, mode;
  };
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  auto& images = wizard_.Project().slideshows[0].images;
  const int width = wizard_.Project().iFrameWidth, height = wizard_.Project().iFrameHeight;
  Run({[&] {
    CKmoPImages& page = wizard_.ImagesPage();
    // For the presets tried here the item and the mode are the same number. The custom motion is
    // item 8 and has a code of its own.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{6, 6}, Case{8, kKmoCustomPanAndZoom}}) {
      SCOPED_TRACE(c.mode);
      // All three pictures are put back to the same starting state each round, so a result left by
      // the previous motion cannot pass for this one's.
      for (SKmoImageFile& image : images) {
        image.ePanAndZoomMode = 2;
        image.drcBegin[0] = 0.125;
      }
      // A copy of the unselected picture. As all three start alike, it serves both as the value
      // that picture must keep and as the starting point for the result expected of the other two.
      const SKmoImageFile untouched = *std::next(images.begin());
      SelectRows(page, {0, 2});
      wizard_.Project().bModified = 0;
      ChooseMotionItem(page.PanZoomPage(), c.item);
      EXPECT_NE(wizard_.Project().bModified, 0);
      // Checked after the change without selecting again, so the chooser must have been brought up
      // to date by the choice itself.
      EXPECT_EQ(page.PanZoomPage().motionChooser.GetCurSel(), c.item) << "the chooser shows the common motion";
      for (const SKmoImageFile* image : {&images.front(), &images.back()}) {
        EXPECT_EQ(image->ePanAndZoomMode, c.mode);
        SKmoImageFile expected = untouched;
        expected.ePanAndZoomMode = c.mode;
        expected.ApplyPanAndZoomPreset(width, height);
        EXPECT_EQ(Rect(image->drcBegin), Rect(expected.drcBegin));
        EXPECT_EQ(Rect(image->drcEnd), Rect(expected.drcEnd));
      }
      const SKmoImageFile& middle = *std::next(images.begin());
      EXPECT_EQ(middle.ePanAndZoomMode, untouched.ePanAndZoomMode) << "an unselected picture keeps its motion";
      EXPECT_EQ(Rect(middle.drcBegin), Rect(untouched.drcBegin));
    }
  }});
}

TEST_F(ImagesPage, ShowingTheSelectionWritesNothingBackAndTheChooserShowsOnlyACommonMotion) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  auto& images = wizard_.Project().slideshows[0].images;
  std::next(images.begin())->ePanAndZoomMode = 6;
  images.back().ePanAndZoomMode = 6;
  // The second and third pictures now share motion 6 but not their rectangles. The chooser must
  // still show 6 for the two, since it goes by the motion alone.
  images.back().drcEnd[1] = 0.375;
  std::wstring before, after;
  wizard_.Project().SaveToXml(before);
  struct Case {
    std::initializer_list<int> rows;
    int item;
    bool enabled;
  };
  Run({[&] {
    CKmoPImages& page = wizard_.ImagesPage();
    CKmoPImages_PanZoom& sub = page.PanZoomPage();
    wizard_.Project().bModified = 0;
    // Rows 1 and 2 share motion 6, so item 6 is shown; rows 0 and 1 differ, so the chooser has no
    // selection, which reads as -1. A single row shows its own motion.
    for (const Case& c : {Case{{1, 2}, 6, true}, Case{{0, 1}, -1, true}, Case{{2}, 6, true}, Case{{0}, images.front().ePanAndZoomMode, true}}) {
      SelectRows(page, c.rows);
      // SelectRows has already shown the selection with TRUE; showing it again with FALSE covers
      // the other path, which must write nothing either.
      page.ShowSelection(FALSE);
      EXPECT_EQ(sub.motionChooser.GetCurSel(), c.item);
      for (CWnd* control : std::initializer_list<CWnd*>{&sub.motionChooser, &sub.beginSize, &sub.endSize, &sub.editor}) {
        EXPECT_EQ(::IsWindowEnabled(control->m_hWnd) != FALSE, c.enabled);
      }
    }
    for (int row = 0; row < 3; ++row) List().SetItemSelected(row, FALSE);
    page.ShowSelection(TRUE);
    EXPECT_FALSE(::IsWindowEnabled(sub.motionChooser.m_hWnd)) << "nothing selected disables the settings";
    // Looked at before the step ends, since Run clears the flag when it closes the wizard.
    EXPECT_EQ(wizard_.Project().bModified, 0);
  }});
  wizard_.Project().SaveToXml(after);
  EXPECT_EQ(after, before);
}

TEST_F(ImagesPage, EditorChangesMakeTheSelectedPicturesCustomAndThePreviewFollowsOnceAfterTheLast) {
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  auto& images = wizard_.Project().slideshows[0].images;
  SKmoImageFile& middle = *std::next(images.begin());
  double before = 0;
  // Sends the sub-page the message the editor sends while a rectangle is being changed, without
  // moving the mouse. The answer 1 shows that the page handled it.
  const auto changing = [&] {
    CKmoPImages_PanZoom& sub = wizard_.ImagesPage().PanZoomPage();
    EXPECT_EQ(::SendMessageW(sub.m_hWnd, CKmoCustomPanAndZoomEditor::kChangingMessage, 0, 0), 1);
  };
  Run({[&] {
         CKmoPImages& page = wizard_.ImagesPage();
         // The pan and zoom sub-page goes to the front before the click, so the preview started by
         // the click is the one that belongs to it.
         ShowSubPage(1);
         null_host::Click(Centre(1));
         before = page.Preview().PlayTo();
         EXPECT_GT(before, 0.0);
         // Both lengths grow by a second directly in the picture, so the preview's end stays at
         // its old value until a refresh and then lies exactly one second later.
         middle.dImageUserLength = middle.dLength += 1.0;
         changing();
         EXPECT_EQ(middle.ePanAndZoomMode, kKmoCustomPanAndZoom);
         double shown[4];
         page.PanZoomPage().editor.GetEndRect(shown);
         EXPECT_EQ(Rect(middle.drcEnd), Rect(shown)) << "the picture takes the editor's rectangles";
         EXPECT_EQ(page.PanZoomPage().motionChooser.GetCurSel(), 8) << "the chooser shows the custom item";
         EXPECT_NE(images.front().ePanAndZoomMode, kKmoCustomPanAndZoom) << "an unselected picture keeps its motion";
         null_host::AdvanceClock(200);
       },
       [&] {
         EXPECT_EQ(wizard_.ImagesPage().Preview().PlayTo(), before);
         // This second change comes 200 ms after the first and starts the delay afresh, so nothing
         // may be refreshed one millisecond before the new deadline.
         changing();
         null_host::AdvanceClock(CKmoPImages::kRestartDelay - 1);
       },
       [&] {
         EXPECT_EQ(wizard_.ImagesPage().Preview().PlayTo(), before) << "a later change put the refresh off";
         null_host::AdvanceClock(2);
       },
       [&] { EXPECT_DOUBLE_EQ(wizard_.ImagesPage().Preview().PlayTo(), before + 1.0); }});
}

TEST_F(ImagesPage, TheSizeSpinsAreEmptyWithoutAPictureAndASizeTypedThenChangesNothing) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  std::wstring before, after;
  wizard_.Project().SaveToXml(before);
  Run({[&] {
    CKmoPImages& page = wizard_.ImagesPage();
    CKmoPImages_PanZoom& sub = page.PanZoomPage();
    // Two selected pictures leave the editor without one to show, so there is no size for the
    // spins to display.
    SelectRows(page, {0, 1});
    ::SetWindowTextW(sub.beginSize.m_hWnd, L"42 %");
    // The text put into the first spin by hand has to be cleared by this call; without it the spin
    // might have been empty all along.
    sub.UpdateZoomSpins();
    wchar_t text[32] = L"?";
    ::GetWindowTextW(sub.beginSize.m_hWnd, text, 32);
    EXPECT_STREQ(text, L"");
    ::GetWindowTextW(sub.endSize.m_hWnd, text, 32);
    EXPECT_STREQ(text, L"");
    // Cleared after the spins were updated, so the check that follows concerns only the size typed
    // next.
    wizard_.Project().bModified = 0;
    ::SetWindowTextW(sub.beginSize.m_hWnd, L"50");
    ::SendMessageW(sub.m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages_PanZoom::kBeginSize, EN_CHANGE),
                   reinterpret_cast<LPARAM>(sub.beginSize.m_hWnd));
    EXPECT_EQ(wizard_.Project().bModified, 0);
  }});
  wizard_.Project().SaveToXml(after);
  EXPECT_EQ(after, before);
}

// Follows a typed size all the way: the spin sizes the editor's rectangle, the page copies the
// editor's rectangles into the picture, and the picture's motion becomes the custom one.
TEST_F(ImagesPage, ASizeTypedForTheSinglePictureSizesTheEditorsRectangleAndMakesThePictureCustom) {
  ASSERT_EQ(KdaInit(), 1);
  // The preview's cache file goes into the test's own temporary folder.
  wizard_.Project().cCacheFolder = Wide(dir_ / "KmoImagesCache.dat");
  AddPhotos(0, {"a.jpg", "b.jpg"});
  SKmoImageFile& first = wizard_.Project().slideshows[0].images.front();
  double begin[4] = {};
  double zoom = 0;
  Run({[&] {
    CKmoPImages& page = wizard_.ImagesPage();
    CKmoPImages_PanZoom& sub = page.PanZoomPage();
    SelectRows(page, {0});
    // A begin zoom of 0 means that the editor has no picture, and then a typed size would have
    // nothing to act on.
    ASSERT_NE(sub.editor.GetBeginZoom(), 0.0) << "the editor shows the single picture";
    ::SetWindowTextW(sub.beginSize.m_hWnd, L"50");
    ::SendMessageW(sub.m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages_PanZoom::kBeginSize, EN_CHANGE),
                   reinterpret_cast<LPARAM>(sub.beginSize.m_hWnd));
    // Zoom and rectangle are copied while the editor is alive; the checks after Run work on these
    // copies.
    zoom = sub.editor.GetBeginZoom();
    sub.editor.GetBeginRect(begin);
    EXPECT_EQ(sub.motionChooser.GetCurSel(), 8) << "the chooser shows the custom item";
    wchar_t text[32] = L"";
    ::GetWindowTextW(sub.beginSize.m_hWnd, text, 32);
    // Writing the value back in another form, such as with a per cent sign, would disturb someone
    // who is still typing.
    EXPECT_STREQ(text, L"50") << "the typed text stays as it is";
    // The commit when the edit loses the focus carries the value already applied.
    sub.beginSize.SetChangeReason(SPIN_FOCUSOUT);
    ::SetWindowTextW(sub.beginSize.m_hWnd, L"80");
    // The 80 set on leaving the spin must not reach the editor, whose zoom stays at the value
    // given by the typed 50.
    sub.beginSize.SetChangeReason(SPIN_NONE);
    EXPECT_EQ(sub.editor.GetBeginZoom(), zoom);
  }});
  // The spin counts in per cent and the editor in fractions, so 50 becomes 0.5, give or take a
  // hundredth.
  EXPECT_NEAR(zoom, 0.5, 0.01);
  EXPECT_EQ(first.ePanAndZoomMode, kKmoCustomPanAndZoom);
  EXPECT_EQ(Rect(first.drcBegin), Rect(begin));
  // The preview context goes first, then the media library it relies on.
  wizard_.Project().ClosePreviewContext();
  KdaDone();
}

// With the pan-and-zoom settings shown the picture's motion is previewed on its own; the
// preview button shows the transition from the picture before it as well.
TEST_F(ImagesPage, ThePanAndZoomSettingsPreviewThePictureWithoutThePictureBefore) {
  AddPhotos(0, {"a.jpg", "b.jpg"});
  Run({[&] {
    CKmoPImages& page = wizard_.ImagesPage();
    ShowSubPage(1);
    null_host::Click(Centre(1));
    const double alone = page.Preview().PlayTo();
    const SKmoImageFile& second = wizard_.Project().slideshows[0].images.back();
    // With 5 s of picture and 1 s of transition the preview ends at 6 s. The button puts the 5 s
    // of the picture before in front, which moves the end to 11 s.
    EXPECT_DOUBLE_EQ(alone, second.dLength + second.dTransitionDuration);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CKmoPImages::kPreviewButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(PageItem(CKmoPImages::kPreviewButton)));
    EXPECT_GT(page.Preview().PlayTo(), alone) << "the end of the picture before comes first";
  }});
}

TEST_F(ImagesPage, TheSelectedPicturesMoveToTheEndOfTheSlideshowChosenBelowTheMoveButton) {
  wizard_.Project().iSlideshowCount = 3;
  wizard_.Project().slideshows[1].cName = L"Harbour";
  wizard_.Project().slideshows[2].cName = L"Hills";
  AddPhotos(0, {"a.jpg", "b.jpg", "c.jpg"});
  AddPhotos(2, {"d.jpg"});
  auto& images = wizard_.Project().slideshows[0].images;
  // The title marks this picture, so that it can be recognised with its settings in the other
  // slideshow.
  images.front().cImageTitle = L"first";
  Run({[&] {
         SelectRows(wizard_.ImagesPage(), {0, 2});
         ASSERT_TRUE(::IsWindowEnabled(PageItem(CKmoPImages::kMoveButton)));
         wizard_.Project().bModified = 0;
         ::PostMessageW(PageItem(CKmoPImages::kMoveButton), BM_CLICK, 0, 0);
       },
       [&] {
         // The menu holds the two other slideshows; the second is chosen.
         for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
           // The first Down marks slideshow 1 and the second slideshow 2; Return chooses it. Each
           // key is pressed and released, as the menu runs its own input loop.
           kp::ui::InjectKey(key, true);
           kp::ui::InjectKey(key, false);
         }
       },
       [&] {
         EXPECT_EQ(Record(), L"b.jpg");
         EXPECT_EQ(RowNames(List()), L"b.jpg");
         // The moved pictures go behind d.jpg and keep their order among themselves, a before c.
         EXPECT_EQ(Names(wizard_.Project().slideshows[2].images), L"d.jpg a.jpg c.jpg");
         EXPECT_EQ(std::next(wizard_.Project().slideshows[2].images.begin())->cImageTitle, L"first")
             << "a picture keeps its settings";
         EXPECT_TRUE(wizard_.Project().slideshows[1].images.empty());
         EXPECT_NE(wizard_.Project().bModified, 0);
         EXPECT_FALSE(::IsWindowEnabled(PageItem(CKmoPImages::kMoveButton))) << "nothing is selected any more";
         // With a single slideshow left the button stays disabled even though a picture is
         // selected again, so it needs both a selection and somewhere to move it.
         wizard_.Project().iSlideshowCount = 1;
         SelectRows(wizard_.ImagesPage(), {0});
         EXPECT_FALSE(::IsWindowEnabled(PageItem(CKmoPImages::kMoveButton))) << "no other slideshow to move to";
       }});
}

}  // namespace
