// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery API's classes as scripts use them: string lists and the host's tracked lists,
// text templates, rectangles, points and fonts, and the album with its gallery tree.
#include <gtest/gtest.h>
#include <js/GCAPI.h>

#include <string>

#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;
using script_test::TempFolder;

// Runs small scripts in the real engine and compares the text they return, mostly several values
// joined by commas. RunBody takes just the body of a script, while tests that need chosen paths or
// an album call Load first and then Run with those inputs. Null and undefined join as empty text,
// so two commas in a row in an expected result can stand for a missing object. An empty result as
// a whole means that the script was ended early.
class ScriptClasses : public ScriptFixture {};

TEST_F(ScriptClasses, StringListsInsertReadAndSplitLines) {
  const struct {
    const char* body;
    const wchar_t* result;
  } cases[] = {
      {"var s = new CStrings(); s.AddTail('a'); s.AddTail('b'); s.AddTail('c');\n"
       "return [s.Insert(3, 'x'), s.AddHead('h'), s.GetAt(1), s.GetCount(), s.GetAt(9) === ''].join();",
       L"-1,0,a,4,true"},
      {"var s = new CStrings(); s.SetLines('a\\nb\\nc\\n'); return s.GetCount() + '|' + s.GetLines();",
       L"3|a\r\nb\r\nc"},
      {"var s = new CStrings(); s.SetLines('a\\n\\nb'); return s.GetCount() + '|' + s.GetAt(1) + '|';", L"3||"},
      {"var s = new CStrings(); s.SetLines(''); return String(s.GetCount());", L"0"},
      {"var s = new CStrings(); s.AddTail(''); s.AddTail(''); return s.GetLines();", L"\r\n"},
      {"var s = new CStrings(); s.AddTail('a'); s.Delete(5); s.Delete(0); s.Clear(); return String(s.GetCount());",
       L"0"},
  };
  // Insert does not append: with three entries, position 3 is out of range and gives -1. A line
  // break at the end of SetLines' text starts no further line, but an empty line in the middle
  // counts. GetLines puts breaks between entries and none after the last, so two empty entries
  // give a single break.
  for (const auto& c : cases) EXPECT_EQ(RunBody(c.body), c.result) << c.body;
}

TEST_F(ScriptClasses, TheHostsListsSplitFoldersFromFilesAndMoveTheBarWhenRead) {
  TempFolder photos;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) photos.Write(name, "x");
  // The folder stands second among the photos, so the split lists have to close the gap it leaves
  // while the combined list keeps it at index 1.
  const std::vector<std::wstring> chosen = {photos.wide("a.jpg"), photos.wide(), photos.wide("b.jpg"),
                                            photos.wide("c.jpg"), photos.wide("d.jpg")};
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  lSelectedFiles.GetAt(0); lSelectedFiles.GetAt(0); lSelectedFiles.GetAt(2);\n"
                   "  InitProgress(10); lSelectedFiles.GetAt(3); SetProgress(4);\n"
                   "  return [lSelectedFiles.GetCount(), lSelectedDirs.GetCount(), lSelectedFilesAndDirs.GetCount(),"
                   " lSelectedDirs.GetAt(0) == lSelectedFilesAndDirs.GetAt(1)].join();\n}\nINIT_OK;"));
  EXPECT_EQ(Run(chosen), L"4,1,5,true");
  // The automatic position counts the different entries read, not the index: entry 0 read twice
  // stays at 1, and entry 2 then makes it 2, not 3. After InitProgress the script moves the bar
  // itself, so reading entry 3 adds no event.
  EXPECT_EQ(sink_.events, (std::vector<std::wstring>{L"begin", L"auto 1 0..4", L"auto 1 0..4", L"auto 2 0..4",
                                                     L"init 10", L"position 4", L"finish", L"close"}));
  sink_.events.clear();
  // A run that is given no paths sees empty lists, not those of the run before.
  EXPECT_EQ(RunBody("return [lSelectedFiles.GetCount(), lSelectedDirs.GetCount()].join();"), L"0,0");
}

TEST_F(ScriptClasses, TextTemplatesApplyTheEncodingAndThePairsInOrder) {
  template_.Write("page.html", "<meta charset=\"#{ENCODING}\">{T}");
  const struct {
    const char* body;
    const wchar_t* result;
  } cases[] = {
      {"var t = new CTemplate(); t.Load(templateFolder + 'page.html', 0); t.AddTailReplace('{T}', 'x');\n"
       "return t.Replace() + '|' + t.GetText();",
       L"<meta charset=\"utf-8\">x|<meta charset=\"#{ENCODING}\">{T}"},
      {"var t = new CTemplate(); t.SetText('a'); t.AddTailReplace('a', 'b'); t.AddTailReplace('b', 'c');"
       " return t.Replace();",
       L"c"},
      {"var t = new CTemplate(); t.SetText('a'); t.AddTailReplace('b', 'c'); t.AddTailReplace('a', 'b');"
       " return t.Replace();",
       L"b"},
      {"var t = new CTemplate(); t.SetText('x'); t.AddTailReplace('x', '1'); t.AddTailReplace('x', '2');\n"
       "var p = t.SetReplace('x', '3'); var r = t.Replace(); t.RemoveReplace('x');\n"
       "return [p, r, t.Replace(), t.AddHeadReplace('q', 'r'), t.AddTailReplace('s', 't')].join();",
       L"0,3,x,0,1"},
      {"var t = new CTemplate(); t.SetText('keep'); return [t.Load(templateFolder + 'none.html', 0), t.GetText()].join();",
       L"false,keep"},
  };
  // Each pair works on the result of the one before: 'a' to 'b' and then 'b' to 'c' ends in 'c',
  // while the reverse order stops at 'b'. Replace returns the new text and leaves GetText as it
  // was. RemoveReplace leaves no pair for 'x', though it was added twice, so the next two pairs
  // get positions 0 and 1. A failed Load keeps the old text.
  for (const auto& c : cases) EXPECT_EQ(RunBody(c.body), c.result) << c.body;
}

TEST_F(ScriptClasses, RectanglesPointsAndFontsKeepTheirValues) {
  const struct {
    const char* body;
    const wchar_t* result;
  } cases[] = {
      {"var r = NewRect(10, 10, 5, 20); var w = r.Width(); r.NormalizeRect();\n"
       "return [w, r.iLeft, r.iTop, r.iRight, r.iBottom].join();",
       L"5,5,10,10,20"},
      {"var r = NewRect(-20, 50, 300, 80); r.CropRect(0, 0, 100, 100); return [r.iLeft, r.iTop, r.iRight, r.iBottom].join();",
       L"0,50,100,80"},
      {"var r = NewRect(200, 5, 300, 9); r.CropRect(0, 0, 100, 100); return [r.iLeft, r.iRight].join();", L"100,100"},
      {"var r = CalcRectAfterRotate(90, 200, 100); return [r.iLeft, r.iTop, r.iRight, r.iBottom].join();",
       L"0,-199,100,0"},
      {"var p = new CPoint(); p.iX = 5; p.iY = 7; p.Rotate(5, 7, 33); var q = new CPoint(); q.CopyFrom(p);"
       " return [q.iX, q.iY].join();",
       L"5,7"},
      {"var p = new CPoint(); p.iX = 10; p.iY = 0; p.Rotate(0, 0, 90); return [p.iX, p.iY].join();", L"0,-10"},
      {"var f = new CFont(); f.CopyFrom(NewFont('Sans', 12, FNT_BOLD | FNT_ITALIC, RGBColor(1, 2, 3)));"
       " return [f.cName, f.iHeight, f.iStyle, f.iColor].join();",
       L"Sans,12,3,197121"},
  };
  // Width is positive even when the sides are swapped: from 10 to 5 is 5. CropRect moves each side
  // into the bounds, so a rectangle wholly to the right collapses to 100,100. The colour keeps red
  // lowest: 1 + 2 * 256 + 3 * 65536 = 197121.
  for (const auto& c : cases) EXPECT_EQ(RunBody(c.body), c.result) << c.body;
}

TEST_F(ScriptClasses, TheAlbumCarriesTheGalleryTreeMarkedAtItsCurrentGallery) {
  SAlbum album;
  album.albumMode = 1;
  album.rootPath = L"/photos";
  album.currentRelativePath = L"b/";
  SGallery a, b, b1;
  a.relativePath = L"a/";
  b.relativePath = L"b/";
  b1.relativePath = L"b/1/";
  // The tree holds plain pointers to these local galleries, so they have to outlive the runs
  // below.
  b.subGalleries = {&b1};
  album.rootGallery.subGalleries = {&a, &b};
  // The match is on the whole relative path: "b/1/" begins with "b/" but stays unmarked.
  MarkCurrentGallery(album, nullptr);
  EXPECT_EQ((std::vector<int>{album.currentIsRoot, album.rootGallery.value, a.value, b.value, b1.value}),
            (std::vector<int>{0, 0, 0, 1, 0}));
  // Assigning an object of another class to RootGallery ends the script, so its return line is
  // never reached. The next script reads the same values without that assignment.
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  var root = pAlbum.RootGallery, b = root.GetSubgallery(1);\n"
                   "  var old = pAlbum.RootGallery; pAlbum.RootGallery = new CRect();\n"
                   "  return [pAlbum.bIsAlbumMode, pAlbum.bIsCurrentGalleryRootGallery, pAlbum.cAlbumRootPath,\n"
                   "    root.GetSubgalleryCount(), root.GetSubgallery(2), root.GetSubgallery(-1), b.bIsCurrentGallery,\n"
                   "    b.GetSubgallery(0).cGalleryRelativePath].join();\n}\nINIT_OK;"));
  EXPECT_EQ(Run({}, album), L"");
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  var root = pAlbum.RootGallery, b = root.GetSubgallery(1);\n"
                   "  var a = new CAlbum(); a.bIsAlbumMode = 0; var f = a.bIsAlbumMode; a.bIsAlbumMode = 'false';\n"
                   "  return [pAlbum.bIsAlbumMode, pAlbum.bIsCurrentGalleryRootGallery, pAlbum.cAlbumRootPath,\n"
                   "    root.GetSubgalleryCount(), root.GetSubgallery(2), root.GetSubgallery(-1), b.bIsCurrentGallery,\n"
                   "    b.GetSubgallery(0).cGalleryRelativePath, f, a.bIsAlbumMode].join();\n}\nINIT_OK;"));
  // Indexes 2 and -1 lie outside the two galleries and join as empty text. The flag follows
  // JavaScript's truth rules: 0 reads back as false, but the string 'false' is not empty and reads
  // back as true.
  EXPECT_EQ(Run({}, album), L"true,false,/photos,2,,,true,b/1/,false,true");
}

TEST_F(ScriptClasses, ManyRunsInOneProcessFreeEveryNativeSide) {
  ASSERT_TRUE(Load("function GenerateAlbum(t, o) {\n"
                   "  var keep = []; for (var i = 0; i < 200; i++) keep.push(new CStrings(), NewRect(i, 0, 0, 0),"
                   " new CTemplate(), NewFont('a', 1, 0, 0));\n  return String(keep.length);\n}\nINIT_OK;"));
  SAlbum album;
  SGallery child;
  album.rootGallery.subGalleries = {&child};
  for (int run = 0; run < 100; ++run) {
    ASSERT_EQ(Run({}, album), L"800");
    // The 800 objects of a run are unreachable once it returns, so a forced collection finalizes
    // them here, while the engine and its loaded template stay in use for the next run.
    JS_GC(engine_.GetContext());
  }
}

}  // namespace
