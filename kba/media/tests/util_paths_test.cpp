// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/com/hresult.h"
#include "platform/shell/namespace.h"

#include <string>
#include <vector>

#include "kba/media/tests/guarded_buffer.h"
#include "kba/media/util.h"

using kba_media_test::GuardedBuffer;

namespace {

// What a finder answers, as the offset into the path (-1 for null).
template <typename Finder>
int OffsetOf(Finder finder, const wchar_t* path) {
  const wchar_t* found = finder(path);
  return found ? static_cast<int>(found - path) : -1;
}

// Runs an in-place path function on a copy of the path in a buffer of `size` characters.
template <typename Change>
std::wstring Changed(const std::wstring& path, Change change, size_t size = 300) {
  GuardedBuffer<wchar_t> buffer(size);
  // The copy is bounded as well, so a path of `size` characters or more would reach `change`
  // already cut.
  KdaUtilWcsCopyN(buffer.get(), path.c_str(), size);
  change(buffer.get(), size);
  return buffer.Text();
}

}  // namespace

// Both kinds of slash separate, and a dot starts an extension only behind the last separator. In
// "/a\b.c\d" the last separator is at 6, so the dot at 4 does not count and the answer is null.
// "C:\x/y.tar.gz" has two dots in its last name and answers the later one, at 10.
TEST(UtilPaths, FindsLastSeparatorAndExtension) {
  struct Case {
    const wchar_t* path;
    int slash;
    int extension;
  };
  const Case cases[] = {
      {L"/a/b.jpg", 2, 4}, {L"/a\\b.c\\d", 6, -1}, {L"C:\\x/y.tar.gz", 4, 10},
      {L"name", -1, -1},   {L"/a.b/c", 4, -1},     {L".bashrc", -1, 0},
  };
  const auto last_slash = [](const wchar_t* p) { return KdaUtilFindLastSlash(p); };
  const auto extension = [](const wchar_t* p) { return KdaUtilFindExtension(p); };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetOf(last_slash, c.path), c.slash) << c.path;
    EXPECT_EQ(OffsetOf(extension, c.path), c.extension) << c.path;
  }
  EXPECT_EQ(KdaUtilFindLastSlash(static_cast<const wchar_t*>(nullptr)), nullptr);
  EXPECT_EQ(KdaUtilFindExtension(static_cast<const wchar_t*>(nullptr)), nullptr);
}

// The separator needs a place besides the terminator. "/a" takes 3 characters with its terminator,
// so size 4 gives "/a/" while size 3 leaves the path as it was. An ending backslash counts as a
// separator, and an empty path stays empty.
TEST(UtilPaths, AddsSeparatorOnlyWithinSize) {
  struct Case {
    std::wstring path;
    size_t size;
    std::wstring result;
  };
  const Case cases[] = {
      {L"/a", 10, L"/a/"}, {L"/a/", 10, L"/a/"}, {L"a\\", 10, L"a\\"},
      {L"", 10, L""},      {L"/a", 4, L"/a/"},   {L"/a", 3, L"/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Changed(c.path, KdaUtilAddBackslash, c.size), c.result) << c.path << " in " << c.size;
  }
  // The string form differs from the buffer form here: it turns an empty path into "/".
  std::wstring text = L"";
  KdaUtilWStringAddBackslash(&text);
  EXPECT_EQ(text, L"/");
  KdaUtilWStringAddBackslash(&text);
  EXPECT_EQ(text, L"/");
  text = L"dir\\";
  KdaUtilWStringAddBackslash(&text);
  EXPECT_EQ(text, L"dir\\");
}

// The two ways to drop a trailing separator part at the root: cutting turns "/" into an empty
// text, removing keeps it. The root is the run of leading separators, 1 character in "/a/", 2 in
// "//a\" and 0 in a relative path, with either value of the flag.
TEST(UtilPaths, TrailingSeparatorsAndRoots) {
  struct Case {
    std::wstring path;
    int root;
    std::wstring cut;
    std::wstring removed;
  };
  const Case cases[] = {
      {L"/", 1, L"", L"/"},        {L"/a/", 1, L"/a", L"/a"}, {L"//a\\", 2, L"//a", L"//a"},
      {L"a/b", 0, L"a/b", L"a/b"}, {L"", 0, L"", L""},        {L"a/", 0, L"a", L"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(KdaUtilSkipRoot(c.path.c_str(), FALSE) - c.path.c_str(), c.root);
    EXPECT_EQ(KdaUtilSkipRoot(c.path.c_str(), TRUE) - c.path.c_str(), c.root);
    EXPECT_EQ(Changed(c.path, [](wchar_t* p, size_t) { KdaUtilCutTrailingSlash(p); }), c.cut);
    EXPECT_EQ(Changed(c.path, [](wchar_t* p, size_t) { KdaUtilRemoveTrailingSlash(p); }), c.removed);
  }
  EXPECT_EQ(KdaUtilSkipRoot(static_cast<const wchar_t*>(nullptr), FALSE), nullptr);
}

// Each TRUE answer must have shortened the path, and the loop ends only on FALSE, which comes for
// "/" and for an empty text. Trailing separators go together with the name before them, so
// "/a/b//" becomes "/a/" in one step. A relative path such as "a\b" ends empty, as it has no root
// to stop at.
TEST(UtilPaths, RemovingLastComponentsEndsAtTheRoot) {
  struct Case {
    std::wstring path;
    std::vector<std::wstring> steps;
  };
  const Case cases[] = {
      {L"/a/b/c.jpg", {L"/a/b/", L"/a/", L"/"}},
      {L"/a/b//", {L"/a/", L"/"}},
      {L"a\\b", {L"a\\", L""}},
      {L"/", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GuardedBuffer<wchar_t> buffer(c.path.size() + 1);
    KdaUtilWcsCopyN(buffer.get(), c.path.c_str(), buffer.size());
    std::vector<std::wstring> steps;
    while (KdaUtilRemoveLastComponent(buffer.get(), FALSE)) steps.push_back(buffer.Text());
    EXPECT_EQ(steps, c.steps);
  }
  EXPECT_FALSE(KdaUtilRemoveLastComponent(nullptr, FALSE));
}

// Backslashes become slashes even with all four flags off. With trim, strip and resolve on, "/a
// /b.././c/../d" loses the blank after a, the dots after b, the "." and the pair "c/..", which
// leaves "/a/b/d". Trim without strip takes blanks off the ends of the whole path only. Stripping
// leaves ".b." and "..." as they are, and resolving leaves the ".." of the relative path in place.
TEST(UtilPaths, CleansPaths) {
  struct Case {
    std::wstring path;
    BOOL add;
    BOOL trim;
    BOOL strip;
    BOOL resolve;
    std::wstring result;
  };
  const Case cases[] = {
      {L"/a /b.././c/../d", FALSE, TRUE, TRUE, TRUE, L"/a/b/d"},
      {L"  /a \\b  ", FALSE, TRUE, FALSE, FALSE, L"/a /b"},
      {L"\\x\\y", FALSE, FALSE, FALSE, FALSE, L"/x/y"},
      {L"/x", TRUE, FALSE, FALSE, FALSE, L"/x/"},
      {L"/x/", TRUE, FALSE, FALSE, FALSE, L"/x/"},
      {L"/a../.b./c.d./...", FALSE, FALSE, TRUE, FALSE, L"/a/.b./c.d/..."},
      {L"rel/x../..", FALSE, FALSE, TRUE, TRUE, L"rel/x/.."},
      {L"/a/b/..", FALSE, FALSE, FALSE, TRUE, L"/a"},
      {L"/a/..", FALSE, FALSE, FALSE, TRUE, L"/"},
      {L"/a/../", FALSE, FALSE, FALSE, TRUE, L"/"},
      {L"/a/./b/", FALSE, FALSE, FALSE, TRUE, L"/a/b/"},
      {L"/a//../b", FALSE, FALSE, FALSE, TRUE, L"/b"},
      {L"/a/b", TRUE, FALSE, FALSE, TRUE, L"/a/b/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(
        Changed(c.path,
                [&](wchar_t* p, size_t n) { EXPECT_TRUE(KdaUtilCleanPath(p, n, c.add, c.trim, c.strip, c.resolve)); }),
        c.result);
  }
}

// Each path has more ".." than names to take back, as "/a/../.." has two for one name. A failed
// call must not leave half-cleaned text: trimming is on, yet the blanks around the last path are
// still there.
TEST(UtilPaths, ClimbingAboveTheRootFailsAndLeavesThePath) {
  for (const std::wstring path : {L"/../x", L"/a/../..", L" /a/b/../../.. "}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Changed(path, [](wchar_t* p, size_t n) { EXPECT_FALSE(KdaUtilCleanPath(p, n, TRUE, TRUE, TRUE, TRUE)); }),
              path);
  }
  EXPECT_FALSE(KdaUtilCleanPath(nullptr, 10, FALSE, FALSE, FALSE, TRUE));
}

TEST(UtilPaths, CleanedPathIsCutToItsBuffer) {
  for (const size_t size : kba_media_test::BoundarySizes(6)) {
    SCOPED_TRACE(size);
    GuardedBuffer<wchar_t> buffer(size);
    KdaUtilWcsCopyN(buffer.get(), L"\\ab\\cd", size);
    KdaUtilCleanPath(buffer.get(), size, TRUE, FALSE, FALSE, FALSE);
    // No character can be read from a buffer of size 0, and `size - 1` below would wrap round to a
    // huge count. The call above is still made at that size.
    if (size == 0) continue;
    // "/ab/cd/" takes 8 characters with its terminator. At 7 the path fits but the added separator
    // does not, and at 4 only "/ab" is left.
    const std::wstring expected = size >= 8 ? L"/ab/cd/" : std::wstring(L"/ab/cd").substr(0, size - 1);
    EXPECT_EQ(buffer.Text(), expected);
  }
}

TEST(UtilPaths, PathOfAnItemList) {
  PIDLIST_ABSOLUTE photo = ILCreateFromPathW(L"/photos/a.jpg");
  wchar_t path[MAX_PATH] = {L'?'};
  EXPECT_TRUE(KdaUtilPathFromIDList(photo, path));
  EXPECT_STREQ(path, L"/photos/a.jpg");
  ILFree(photo);
  PIDLIST_ABSOLUTE computer = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  // Sets the mark again, so the empty text expected below can only come from the failing call. The
  // computer folder is virtual and has no path in the file system.
  path[0] = L'?';
  EXPECT_FALSE(KdaUtilPathFromIDList(computer, path));
  EXPECT_STREQ(path, L"");
  ILFree(computer);
  EXPECT_FALSE(KdaUtilPathFromIDList(nullptr, path));
}

// The dot is required and only the extension of the last name counts, so "jpg" and "/x.jpg/b" are
// refused.
TEST(UtilPaths, RecognisesJpegExtensions) {
  for (const wchar_t* path : {L"a.jpg", L"/x/B.JPEG", L"c.Jpe", L"d.jps"}) EXPECT_TRUE(KdaUtilIsJpegExtension(path));
  for (const wchar_t* path : {L"a.jpgx", L"/x.jpg/b", L"jpg", L"a.png", L""})
    EXPECT_FALSE(KdaUtilIsJpegExtension(path));
  EXPECT_FALSE(KdaUtilIsJpegExtension(nullptr));
}
