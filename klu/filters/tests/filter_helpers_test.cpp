// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's free helpers: target sizes of the resize modes, corner codes, path
// simplification, the progress adapters, masks of visible selected pixels and extensions.
#include "klu/filters/filter_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "klu/filters/filter_queue.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/win/module.h"

#include "klu/filters/tests/filter_test_support.h"

namespace {

using filters_test::FilterTest;

// Each row holds the source size, the two request values, the mode and the expected result. Mode 1
// fits the picture into the box and keeps its shape: 3000x4000 into 1024x768 is limited by the
// height, so the width is 768*3000/4000 = 576. Mode 7 reads the values as percentages, and mode 6
// reads the first as a pixel count: 3000000 pixels at 4:3 give 2000x1500.
TEST(FilterHelpers, TargetSizesFollowTheModes) {
  struct Case {
    int W, H, w, h, mode;
    // A row with ok 0 expects a refusal, as for a source side of 0 or a width of 70000; its rw and
    // rh are placeholders that are not compared.
    int ok, rw, rh;
  } const cases[] = {
      {4000, 3000, 1024, 768, 1, 1, 1024, 768}, {3000, 4000, 1024, 768, 1, 1, 576, 768},
      {4000, 3000, 1000, 1000, 8, 1, 1000, 1000}, {4000, 3000, 50, 50, 7, 1, 2000, 1500},
      {4000, 3000, 0, 768, 3, 0, 0, 0},          {4000, 3000, 800, 0, 2, 1, 800, 600},
      {4000, 3000, 0, 600, 3, 0, 0, 0},          {4000, 3000, 1000, 600, 3, 1, 800, 600},
      {4000, 3000, 333, 222, 4, 1, 333, 222},    {4000, 3000, 1, 1, 5, 0, 0, 0},
      {4000, 3000, 3000000, 0, 6, 1, 2000, 1500}, {3000, 4000, 1000, 1000, 8, 1, 1000, 1000},
      {4000, 3000, 1000, 500, 9, 1, 1000, 500},   {4000, 3000, 1000, 900, 10, 1, 1000, 900},
      {0, 3000, 10, 10, 1, 0, 0, 0},             {100, 100, 70000, 10, 2, 0, 0, 0},
      {1000, 10, 1000, 1, 1, 1, 100, 1},         {1023, 767, 1024, 768, 1, 1, 1024, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " mode " << c.mode);
    // The size is passed in and out through the same two pointers, so each row works on copies of
    // its request.
    int w = c.w, h = c.h;
    ASSERT_EQ(ComputeTargetSize(c.W, c.H, &w, &h, c.mode), c.ok);
    if (c.ok == 0) continue;
    EXPECT_EQ(w, c.rw);
    EXPECT_EQ(h, c.rh);
  }
}

// The second argument picks the direction: 0 turns a cell of the 3x3 grid into a code, 1 turns a
// code into a cell. The round trip over all nine cells proves that no two cells share a code.
TEST(FilterHelpers, CornerCodesAndCellsAreInverse) {
  for (int cell = 0; cell < 9; ++cell) EXPECT_EQ(MapCornerPosition(MapCornerPosition(cell, 0), 1), cell);
  EXPECT_EQ(MapCornerPosition(0, 1), 4);  // code 0 is the centre
  EXPECT_EQ(MapCornerPosition(7, 1), 3);
  // A code past the last one falls back to the centre cell, 4, instead of giving an index outside
  // the grid.
  EXPECT_EQ(MapCornerPosition(9, 1), 4);
  EXPECT_EQ(MapCornerPosition(4, 0), 0);
}

TEST(FilterHelpers, PathsAreSimplified) {
  // The rows pin down separators as well as dots: a backslash becomes a slash, a doubled slash
  // collapses, and keepTrailing 1 ends the result with a slash even where the input had none.
  struct Case {
    const wchar_t* path;
    int keepTrailing;
    const wchar_t* simple;
  } const cases[] = {
      {L"/a/b/../c/./d/", 0, L"/a/c/d"},
      {L"/a//b\\c", 1, L"/a/b/c/"},
      {L"/../x", 0, L"/x"},  // nothing above the root
      {L"a/../b", 0, L"b"},
      {L"/a/b/c/../../d", 0, L"/a/d"},
      {L"/", 0, L"/"},
  };
  // SimplifyPath rewrites the string it is given, so each row starts from a fresh copy.
  for (const Case& c : cases) {
    std::wstring path = c.path;
    EXPECT_EQ(SimplifyPath(path, c.keepTrailing), 1);
    EXPECT_EQ(path, c.simple) << filters_test::Narrow(c.path);
  }
  EXPECT_EQ(IsRelativePath(L"/home/x"), 0);
  EXPECT_EQ(IsRelativePath(L"out/x"), 1);
  // A drive letter does not make a path absolute here, and a null path counts as relative too.
  EXPECT_EQ(IsRelativePath(L"C:\\x"), 1);
  EXPECT_EQ(IsRelativePath(nullptr), 1);
}

// Passes count from 1. In pass 2 of 3, step 50 of 100 becomes (2-1)*100+50 = 150 of 3*100 = 300,
// so the callback sees one continuous run.
TEST(FilterHelpers, ForwardedProgressCountsPassesAndCancels) {
  std::vector<std::pair<int, int>> heard;
  int cancel = 0;
  sFilterProgressRecord record;
  record.callback = [](int done, int total, void* data) {
    static_cast<std::vector<std::pair<int, int>>*>(data)->push_back({done, total});
    return 0;
  };
  record.data = &heard;
  record.pass = 2;
  record.passCount = 3;
  record.cancel = &cancel;
  EXPECT_EQ(ForwardProgress(50, 100, &record), 0);
  cancel = 1;
  EXPECT_EQ(ForwardProgress(10, 100, &record), -1);
  // Two entries show that the callback heard the cancelled step as well; the flag changes what is
  // returned, not whether the step is reported.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], std::make_pair(150, 300));
  // The cancel flag is still 1 here, so a result of 5 shows that the callback's own nonzero answer
  // wins over the -1 for cancelling.
  record.callback = [](int, int, void*) { return 5; };
  EXPECT_EQ(ForwardProgress(1, 2, &record), 5);
}

// Four calls give three messages, because the repeated 50 is dropped. Pass 2 of 3 at 50 of 100 is
// 150/300 = 50 percent, and at its end 200/300 = 66.7, rounded to 67.
TEST_F(FilterTest, PostedProgressIsAPercentageAndPostedOncePerValue) {
  filters_test::NotifyWindow window;
  sFilterProgressRecord record;
  record.data = window.Handle();
  record.pass = 2;
  record.passCount = 3;
  PostProgress(50, 100, &record);
  PostProgress(50, 100, &record);
  PostProgress(100, 100, &record);
  record.passCount = 0;
  PostProgress(7, 0, &record);
  // The messages are posted, not sent, so nothing is received until the queue is pumped.
  window.Pump();
  const auto posted = window.Received(WM_FILTER_PROGRESS);
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].wParam, 50u);
  EXPECT_EQ(posted[0].lParam, 100);
  EXPECT_EQ(posted[1].wParam, 67u);
  EXPECT_EQ(posted[2].wParam, 7u);  // nothing to count: the values as they are
  EXPECT_EQ(posted[2].lParam, 0);
}

// An alpha of 0 clears the pixel; a nonzero one, even 9, lets the selection's value through
// unscaled. With no selection, visible pixels become 255.
TEST_F(FilterTest, CombinedMasksKeepTheVisibleSelectedPixels) {
  HIMAGE alpha = KimCreateImageEx(2, 1, 8, 1, 1);
  HIMAGE selection = KimCreateImageEx(2, 1, 8, 1, 1);
  KIMGetBits(alpha)[0] = 0;
  KIMGetBits(alpha)[1] = 9;
  KIMGetBits(selection)[0] = 200;
  KIMGetBits(selection)[1] = 100;
  HIMAGE both = CombineMasks(alpha, selection);
  ASSERT_NE(both, 0u);
  EXPECT_EQ(KIMGetBits(both)[0], 0);
  EXPECT_EQ(KIMGetBits(both)[1], 100);
  HIMAGE visible = CombineMasks(alpha, 0);
  EXPECT_EQ(KIMGetBits(visible)[0], 0);
  EXPECT_EQ(KIMGetBits(visible)[1], 255);
  // Masks of different widths are not combined; the result is 0 and there is no image to delete.
  HIMAGE other = KimCreateImageEx(3, 1, 8, 1, 1);
  EXPECT_EQ(CombineMasks(alpha, other), 0u);
  HIMAGE none = CombineMasks(0, selection);
  // The addresses are compared, not the contents: without an alpha the result shares the
  // selection's pixels instead of copying them.
  EXPECT_EQ(KIMGetBits(none), KIMGetBits(selection));
  for (HIMAGE image : {alpha, selection, both, visible, other, none}) KIMDeleteImage(image);
  EXPECT_EQ(CombineMasks(0, 0), 0u);
}

TEST_F(FilterTest, DialogCaptionsComeFromTheLanguageModule) {
  // The templates differ in what stands before the caption: 3058 has the extended header, and 3059
  // puts a menu number and a class name first, which have to be stepped over.
  const auto compiled = kelvo::test::CompileResources(
      dir_,
      "3058 DIALOGEX 0, 0, 100, 50\nCAPTION \"Resize\"\nBEGIN\nEND\n"
      "3059 DIALOG 0, 0, 100, 50\nMENU 7\nCLASS \"Own\"\nCAPTION \"Größe\"\nBEGIN\nEND\n"
      "3060 DIALOG 0, 0, 100, 50\nBEGIN\nEND\n",
      "pages");
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  const HMODULE module = LoadLibraryW((dir_ / "pages.res").wstring().c_str());
  ASSERT_NE(module, nullptr);
  AfxSetResourceHandle(module);
  struct Case {
    unsigned id;
    // An existing template without a caption gives an empty string, while an unknown id gives
    // null, so callers can tell the two apart.
    const wchar_t* caption;  // null: no template
  } const cases[] = {{3058, L"Resize"}, {3059, L"Größe"}, {3060, L""}, {3061, nullptr}};
  for (const Case& c : cases) {
    // GetDialogCaption hands over a new array that the caller must release with delete[].
    std::unique_ptr<wchar_t[]> caption(GetDialogCaption(c.id));
    if (c.caption == nullptr) {
      EXPECT_EQ(caption, nullptr) << c.id;
    } else {
      ASSERT_NE(caption, nullptr) << c.id;
      EXPECT_STREQ(caption.get(), c.caption);
    }
  }
  AfxSetResourceHandle(nullptr);
}

// Presses a button of the message box that opens next; writes down that one opened.
void PressInNextBox(int button, int* boxes) {
  // The box runs its own message loop and blocks its caller, so the press must be arranged before
  // the call that opens it. The counter is written from that loop and must still exist then.
  filters_test::null_host::WhenIdle([button, boxes] {
    const HWND box = GetActiveWindow();
    if (box == nullptr) return;
    ++*boxes;
    SendDlgItemMessageW(box, button, BM_CLICK, 0, 0);
  });
}

// Two files named a.jpg from different folders both end up as /out/a.jpg. With the preference at 0
// the box can only be acknowledged and the answer is 0; with 1 the user's Yes or No decides.
TEST_F(FilterTest, CollidingOutputNamesStopTheRunOrAskByThePreference) {
  FilterFileList list;
  for (const wchar_t* path : {L"/x/a.jpg", L"/y/a.jpg"}) {
    list.push_back(std::make_unique<CFilterFileObject>());
    list.back()->InitFromFile(path, nullptr);
  }
  CFilterQueue queue;
  queue.SetFileList(&list);
  queue.AddElement(50, -1);  // Path: both into one folder
  queue.SetIntParam(0, L"PPFolderR", 1);
  queue.SetStringParam(0, L"PPFolder", L"/out");
  struct Case {
    int allow;
    int button;
    int answer;
  } const cases[] = {{0, IDOK, 0}, {1, IDYES, 1}, {1, IDNO, 0}};
  for (const Case& c : cases) {
    // The preference is written to the registry before each call, which is where
    // ConfirmOutputNames picks it up.
    KbaSaveRegBOOLW(L"Preferences\\Filter", L"AllowNameCollision", c.allow, 0);
    int boxes = 0;
    PressInNextBox(c.button, &boxes);
    EXPECT_EQ(ConfirmOutputNames(nullptr, &queue, 0), c.answer) << c.allow << " " << c.button;
    EXPECT_EQ(boxes, 1);
  }
  queue.SetStringParam(0, L"PPFolder", L"");
  int boxes = 0;
  EXPECT_EQ(ConfirmOutputNames(nullptr, &queue, 0), 1);  // no collision: no question
  EXPECT_EQ(boxes, 0);
  // The queue was given the address of a local list, so it is detached before the two are
  // destroyed.
  queue.SetFileList(nullptr);
}

// Only the part after the last dot of the file name is replaced, and the suffix goes before the
// new extension: a.b.tif with _s becomes a.b_s.jpg. The dot in the folder p.d is not taken for an
// extension.
TEST_F(FilterTest, TheFormatsExtensionReplacesTheOldOne) {
  struct Case {
    const wchar_t* path;
    const wchar_t* suffix;
    unsigned format;
    const wchar_t* result;
  } const cases[] = {
      {L"/p/a.jpg", nullptr, 100, L"/p/a.png"},
      {L"/p/a.b.tif", L"_s", 90, L"/p/a.b_s.jpg"},
      {L"/p.d/noext", nullptr, 30, L"/p.d/noext.tif"},
      {L"/p/a.jpg", nullptr, 150, L"/p/a.jpg"},  // camera RAW is not writable
  };
  for (const Case& c : cases) {
    std::wstring path = c.path;
    SetExtensionForFormat(path, c.suffix, c.format);
    EXPECT_EQ(path, c.result);
  }
}

}  // namespace
