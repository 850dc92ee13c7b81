// SPDX-License-Identifier: GPL-3.0-or-later
// The command table: the catalogue and the published default hot keys, the stored values of
// changed hot keys and hidden commands (bytes, registry round trip, refusals), key-down
// translation per context with refusals, key names, menus built with hidden commands and
// the expand item, and links.
#include "klu/dialogs/command_table/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/command_numbers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// Checks the command table from end to end: its catalogue, default hot keys, stored settings, key
// names, menus, key-down translation, links and help topics. CommandTableTest loads a resource
// module for menus and strings, works under a registry root of its own and starts each test from a
// freshly initialized table. HotkeyWindow builds on it with a window that hands key-downs to the
// table and records the queries and commands that come back. The table is shared static state, so
// a test that shuts it down in the middle initializes it again before using it further.
struct PublishedHotkey {
  // The text as FormatHotkey writes it, so modifiers must stand in the order Ctrl, Shift, Alt and
  // key names must match the strings of the test module.
  const wchar_t* keys;
  // Compared letter for letter with the name in the catalogue record, so an entry here has to
  // repeat that spelling exactly.
  const wchar_t* command;
  // The low 16 bits of the entry's flags. 0x6, for instance, is the two bits 0x2 and 0x4, while
  // 0xfff9 is all sixteen bits except those two.
  uint32_t contexts;
  // Whether the entry must carry kHotkeyFixed; a mismatch in either direction fails the comparison
  // with the defaults.
  bool fixed;
};

// The default hot keys in priority order, as published.
const PublishedHotkey kPublishedHotkeys[] = {
    {L"Ctrl+C", L"IDM_GLOBAL_COPY", 0xFFFF, false},
    {L"Ctrl+Insert", L"IDM_GLOBAL_COPY", 0xFFFF, false},
    {L"Ctrl+X", L"IDM_GLOBAL_CUT", 0xFFFF, false},
    {L"Ctrl+V", L"IDM_GLOBAL_PASTE", 0xFFFF, false},
    {L"Shift+Insert", L"IDM_GLOBAL_PASTE", 0xFFFF, false},
    {L"F2", L"IDM_GLOBAL_RENAME", 0xFFFF, false},
    {L"F7", L"IDM_GLOBAL_NEWFOLDER", 0xFFFF, false},
    {L"Alt+C", L"IDM_GLOBAL_COPYTO", 0xFFFF, false},
    {L"Alt+M", L"IDM_GLOBAL_MOVETO", 0xFFFF, false},
    {L"Delete", L"IDM_GLOBAL_DELETEFILE", 0xfff9, true},
    {L"Shift+Delete", L"IDM_GLOBAL_DELETEFILE_NRC", 0xfff9, true},
    {L"Ctrl+Delete", L"IDM_GLOBAL_DELETEFILE", 0x6, true},
    {L"Ctrl+Shift+Delete", L"IDM_GLOBAL_DELETEFILE_NRC", 0x6, true},
    {L"Ctrl+Shift+1", L"IDM_GLOBAL_RATING_1", 0xFFFF, false},
    {L"Ctrl+Shift+2", L"IDM_GLOBAL_RATING_2", 0xFFFF, false},
    {L"Ctrl+Shift+3", L"IDM_GLOBAL_RATING_3", 0xFFFF, false},
    {L"Ctrl+Shift+4", L"IDM_GLOBAL_RATING_4", 0xFFFF, false},
    {L"Ctrl+Shift+5", L"IDM_GLOBAL_RATING_5", 0xFFFF, false},
    {L"Ctrl+Shift+0", L"IDM_GLOBAL_RATING_NONE", 0xFFFF, false},
    {L"Shift+Alt+0", L"IDX_COLORLABEL_FIRST", 0xFFFF, false},
    {L"Shift+Alt+1", L"IDX_COLORLABEL_FIRST+1", 0xFFFF, false},
    {L"Shift+Alt+2", L"IDX_COLORLABEL_FIRST+2", 0xFFFF, false},
    {L"Shift+Alt+3", L"IDX_COLORLABEL_FIRST+3", 0xFFFF, false},
    {L"Shift+Alt+4", L"IDX_COLORLABEL_FIRST+4", 0xFFFF, false},
    {L"Shift+Alt+5", L"IDX_COLORLABEL_FIRST+5", 0xFFFF, false},
    {L"Shift+Alt+6", L"IDX_COLORLABEL_FIRST+6", 0xFFFF, false},
    {L"Shift+Alt+7", L"IDX_COLORLABEL_FIRST+7", 0xFFFF, false},
    {L"Shift+Alt+8", L"IDX_COLORLABEL_FIRST+8", 0xFFFF, false},
    {L"Shift+Alt+9", L"IDX_COLORLABEL_FIRST+9", 0xFFFF, false},
    {L"Shift+L", L"IDM_GLOBAL_LEVELS", 0xFFFF, false},
    {L"Shift+C", L"IDM_GLOBAL_CURVES", 0xFFFF, false},
    {L"Ctrl+0", L"IDM_GLOBAL_QUICKFIX", 0xFFFF, false},
    {L"Ctrl+1", L"IDM_GLOBAL_COLORS", 0xFFFF, false},
    {L"Ctrl+2", L"IDM_GLOBAL_TEMPERATURE", 0xFFFF, false},
    {L"Ctrl+3", L"IDM_GLOBAL_EXPOSURE", 0xFFFF, false},
    {L"Ctrl+4", L"IDM_GLOBAL_ENHANCEMENT", 0xFFFF, false},
    {L"Ctrl+5", L"IDM_GLOBAL_UNSHARP", 0xFFFF, false},
    {L"Ctrl+6", L"IDM_GLOBAL_BLUR", 0xFFFF, false},
    {L"Ctrl+7", L"IDM_GLOBAL_CONTRASTMASK", 0xFFFF, false},
    {L"Ctrl+Shift+N", L"IDM_GLOBAL_NOISE", 0xFFFF, false},
    {L"Ctrl+Shift+A", L"IDM_GLOBAL_CHROMABERR", 0xFFFF, false},
    {L"Ctrl+Shift+D", L"IDM_GLOBAL_DISTORT", 0xFFFF, false},
    {L"Ctrl+Shift+V", L"IDM_GLOBAL_VIGNETTING", 0xFFFF, false},
    {L"Ctrl+Shift+L", L"IDM_GLOBAL_DEINTERLACE", 0xFFFF, false},
    {L"Ctrl+G", L"IDM_GLOBAL_DESATURATE", 0xFFFF, false},
    {L"Ctrl+T", L"IDM_GLOBAL_TEXT_OVERLAY", 0xFFFF, false},
    {L"Ctrl+Shift+T", L"IDM_GLOBAL_IMAGE_OVERLAY", 0xFFFF, false},
    {L"Ctrl+Shift+W", L"IDM_GLOBAL_CROPSPECIFIC", 0xFFFF, false},
    {L"Ctrl+L", L"IDM_GLOBAL_TRN_ROT270", 0xFFFF, false},
    {L"Ctrl+R", L"IDM_GLOBAL_TRN_ROT90", 0xFFFF, false},
    {L"Ctrl+Shift+R", L"IDM_GLOBAL_TRN_ROTSPECIFIC", 0xFFFF, false},
    {L"C", L"IDM_GLOBAL_TOOL_CROP", 0x2, true},
    {L"H", L"IDM_GLOBAL_TOOL_ROTATE", 0x2, true},
    {L"K", L"IDM_GLOBAL_TOOL_COLLINEARITY", 0x2, true},
    {L"V", L"IDM_GLOBAL_TOOL_PERSPECTIVE", 0x2, true},
    {L"R", L"IDM_GLOBAL_TOOL_RER", 0x2, true},
    {L"S", L"IDM_GLOBAL_TOOL_CLONE", 0x2, true},
    {L"U", L"IDM_GLOBAL_TOOL_SMOOTH", 0x2, true},
    {L"B", L"IDM_GLOBAL_TOOL_SOLIDBRUSH", 0x2, true},
    {L"G", L"IDM_GLOBAL_TOOL_FILL", 0x2, true},
    {L"E", L"IDM_GLOBAL_TOOL_EFFECTBRUSH", 0x2, true},
    {L"J", L"IDM_EDITOR_TOOL_HEALINGBRUSH", 0x2, true},
    {L"Y", L"IDM_GLOBAL_TOOL_ERASER", 0x2, true},
    {L"Z", L"IDM_EDITOR_TOOL_ZOOM", 0x2, true},
    {L"P", L"IDM_EDITOR_TOOL_PAN", 0x2, true},
    {L"M", L"IDM_EDITOR_TOOL_RECT", 0x6, true},
    {L"O", L"IDM_EDITOR_TOOL_SELECTIONELLIPSE", 0x6, true},
    {L"L", L"IDM_EDITOR_TOOL_LASSO", 0x2, true},
    {L"N", L"IDM_EDITOR_TOOL_LASSOPOLYGONAL", 0x2, true},
    {L"A", L"IDM_EDITOR_TOOL_LASSOMAGNETIC", 0x2, true},
    {L"W", L"IDM_EDITOR_TOOL_WAND", 0x2, true},
    {L"Q", L"IDM_EDITOR_TOOL_SELECTIONBRUSH", 0x2, true},
    {L"I", L"IDM_GLOBAL_TOOL_PASTELAYERIMAGE", 0x2, true},
    {L"T", L"IDM_GLOBAL_TOOL_PASTELAYERTEXT", 0x2, true},
    {L"Shift+T", L"IDM_GLOBAL_TOOL_PASTELAYERSYMBOL", 0x2, true},
    {L"F", L"IDM_GLOBAL_TOOL_GRADUALFILTER", 0x2, true},
    {L"X", L"IDM_GLOBAL_TOOL_MORPHINGMESH", 0x2, true},
    {L"D", L"IDM_EDITOR_TOOL_DROSTE", 0x2, true},
    {L"Shift+O", L"IDM_GLOBAL_BLOWOUTDETECTOR", 0xFFFF, false},
    {L"Ctrl+H", L"IDM_GLOBAL_SHOWHISTOGRAM", 0xFFFF, false},
    {L"Ctrl+Shift+H", L"IDM_EDITOR_ADVANCEDHISTOGRAM", 0x2, false},
    {L"Ctrl+W", L"IDM_GLOBAL_CANVASSIZE", 0xFFFF, false},
    {L"Ctrl+E", L"IDM_GLOBAL_IMAGESIZE", 0xFFFF, false},
    {L"Shift+E", L"IDM_GLOBAL_IMAGESIZEEX", 0xFFFF, false},
    {L"Ctrl+Shift+B", L"IDM_GLOBAL_CANVAS", 0xFFFF, false},
    {L"Ctrl+Q", L"IDM_GLOBAL_MULTIFILTER", 0xFFFF, false},
    {L"Shift+Q", L"IDX_MULTIFILTER_FIRST", 0xFFFF, false},
    {L"Ctrl+A", L"IDM_BROWSE_SELECT_ALL", 0xFFFF, false},
    {L"Esc", L"IDM_BROWSE_ESCAPE", 0xFFFF, false},
    {L"Ctrl+I", L"IDM_BROWSE_SELECT_INVERT", 0xFFFF, false},
    {L"Num *", L"IDM_BROWSE_SELECT_INVERT", 0xFFFF, false},
    {L"Num /", L"IDM_BROWSE_SELECT_WILDCARD", 0xFFFF, false},
    {L"Num +", L"IDM_BROWSE_SELECT_ADD", 0xFFFF, false},
    {L"Num -", L"IDM_BROWSE_SELECT_REMOVE", 0xFFFF, false},
    {L"Ctrl+Shift+C", L"IDM_BROWSE_COPYIMAGE", 0xFFFF, false},
    {L"Ctrl+Shift+M", L"IDM_BROWSE_SEND", 0xFFFF, false},
    {L"F4", L"IDM_BROWSE_VIEWER", 0xFFFF, false},
    {L"F3", L"IDM_BROWSE_SLIDESHOW", 0xFFFF, false},
    {L"Ctrl+F3", L"IDM_BROWSE_SLIDESHOW_SETUP", 0xFFFF, false},
    {L"Enter", L"IDM_BROWSE_ENTER", 0xFFFF, true},
    {L"Ctrl+Enter", L"IDM_BROWSE_CTRLENTER", 0xFFFF, false},
    {L"Alt+Enter", L"IDM_GLOBAL_PROPERTIES", 0xFFFF, false},
    {L"Shift+Enter", L"IDM_BROWSE_DESCRIPTION", 0xFFFF, false},
    {L"Shift+Alt+Enter", L"IDM_BROWSE_DESCRIPTION", 0xFFFF, false},
    {L"Ctrl+F", L"IDM_BROWSE_SEARCH", 0xFFFF, false},
    {L"Ctrl+Shift+F", L"IDM_BROWSE_CONVERT", 0xFFFF, false},
    {L"Ctrl+Shift+P", L"IDM_BROWSE_PLAYAUDIO", 0xFFFF, false},
    {L"Ctrl+Shift+S", L"IDM_BROWSE_STOPAUDIO", 0xFFFF, false},
    {L"Ctrl+Shift+Q", L"IDM_BROWSE_MASSRENAME", 0xFFFF, false},
    {L"Ctrl+K", L"IDM_BROWSE_ADDKEYWORD", 0xFFFF, false},
    {L"Shift+K", L"IDM_BROWSE_KEYWORDPANEL", 0xFFFF, false},
    {L"Ctrl+P", L"IDM_BROWSE_PUBLISH", 0xFFFF, false},
    {L"Backspace", L"IDM_FOLDER_PARENT", 0xFFFF, false},
    {L"Ctrl+Shift+K", L"IDM_BROWSE_FINDANDREPLACE", 0xFFFF, false},
    {L"Ctrl+J", L"IDM_BROWSE_COMPARE_IMAGES", 0xFFFF, false},
    {L"Ctrl+O", L"IDM_BROWSE_SORTIMAGES", 0xFFFF, false},
    {L"`", L"IDM_EDITOR_CROP_BEHAVIOR_SWAP", 0xFFFF, false},
    {L"Ctrl+N", L"IDM_EDITOR_NEW", 0xFFFF, false},
    {L"Ctrl+O", L"IDM_EDITOR_OPEN", 0xFFFF, false},
    {L"Ctrl+P", L"IDM_EDITOR_PRINT", 0xFFFF, false},
    {L"Shift+P", L"IDM_EDITOR_COLORPROOF", 0xFFFF, false},
    {L"Ctrl+S", L"IDM_EDITOR_SAVE", 0xFFFF, false},
    {L"Ctrl+Shift+S", L"IDM_EDITOR_SAVEAS", 0xFFFF, false},
    {L"Ctrl+Shift+E", L"IDM_EDITOR_EXPORT", 0xFFFF, false},
    {L"Shift+R", L"IDM_EDITOR_RASTERIZE", 0xFFFF, false},
    {L"Ctrl+Z", L"IDM_EDITOR_UNDO", 0xFFFF, false},
    {L"Ctrl+Y", L"IDM_EDITOR_REDO", 0xFFFF, false},
    {L"Ctrl+Shift+Z", L"IDM_EDITOR_REDO", 0xFFFF, false},
    {L"Shift+Z", L"IDM_EDITOR_1STEPUNDO", 0xFFFF, false},
    {L"Ctrl+Shift+Insert", L"IDM_EDITOR_PASTEASNEW", 0x2, false},
    {L"Num *", L"IDM_EDITOR_ZOOM_100", 0xFFFF, false},
    {L"Num 0", L"IDM_EDITOR_ZOOM_FIT", 0xFFFF, false},
    {L"Num .", L"IDM_EDITOR_ZOOM_FIT_SMALLER", 0xFFFF, false},
    {L"Num /", L"IDM_EDITOR_ZOOM_LOCK", 0xFFFF, false},
    {L"Num +", L"IDM_EDITOR_ZOOM_IN", 0xFFFF, false},
    {L"Num -", L"IDM_EDITOR_ZOOM_OUT", 0xFFFF, false},
    {L"Ctrl+PageUp", L"IDM_EDITOR_PREVPAGE", 0xFFFF, false},
    {L"Ctrl+PageDown", L"IDM_EDITOR_NEXTPAGE", 0xFFFF, false},
    {L"Home", L"IDM_EDITOR_FIRST", 0xFFFF, false},
    {L"End", L"IDM_EDITOR_LAST", 0xFFFF, false},
    {L"PageUp", L"IDM_EDITOR_PREV", 0xFFFF, false},
    {L"PageDown", L"IDM_EDITOR_NEXT", 0xFFFF, false},
    {L"Enter", L"IDM_EDITOR_SWITCHTOBROWSE", 0xFFFF, false},
    {L"Ctrl+Enter", L"IDM_EDITOR_SWITCHTOVIEWER", 0xFFFF, false},
    {L"Ctrl+B", L"IDM_TEXT_BOLD", 0xFFFF, false},
    {L"Ctrl+I", L"IDM_TEXT_ITALIC", 0xFFFF, false},
    {L"Ctrl+A", L"IDM_EDITOR_SELECTALL_KEY", 0xFFFF, false},
    {L"Shift+A", L"IDM_EDITOR_SELECTALL_EX", 0xFFFF, false},
    {L"Ctrl+Shift+I", L"IDM_EDITOR_SELECTIONINVERT", 0xFFFF, false},
    {L"Ctrl+D", L"IDM_EDITOR_DUPLICATE", 0xFFFF, false},
    {L"Ctrl+F", L"IDM_EDITOR_FULLSCREEN", 0xFFFF, false},
    {L"Shift+Enter", L"IDM_EDITOR_IMAGEPROPERTIES", 0xFFFF, false},
    {L"Ctrl+Shift+X", L"IDM_EDITOR_DELETEPAGE", 0xFFFF, false},
    {L"Ctrl+Shift+O", L"IDM_EDITOR_FOCUSPOINTS", 0xFFFF, false},
    {L"Ctrl+O", L"IDM_SLIDESHOW_OPEN", 0x10, false},
    {L"Shift+Enter", L"IDM_SLIDESHOW_DESCRIPTION", 0x10, false},
    {L"Home", L"IDM_SLIDESHOW_FIRST", 0x10, false},
    {L"PageUp", L"IDM_SLIDESHOW_PREV", 0x10, false},
    {L"PageDown", L"IDM_SLIDESHOW_NEXT", 0x10, false},
    {L"End", L"IDM_SLIDESHOW_LAST", 0x10, false},
    {L"Ctrl+P", L"IDM_VIEWER_PRINT", 0x10, false},
    {L"Ctrl+Enter", L"IDM_SLIDESHOW_EDITOR", 0x10, false},
    {L"Enter", L"IDM_SLIDESHOW_BROWSER", 0x10, false},
    {L"Ctrl+C", L"IDM_SLIDESHOW_COPY", 0x10, false},
    {L"L", L"IDM_SLIDESHOW_ROT270", 0x10, true},
    {L"R", L"IDM_SLIDESHOW_ROT90", 0x10, true},
    {L"Ctrl+L", L"IDM_SLIDESHOW_TRN_ROT270", 0x10, false},
    {L"Ctrl+R", L"IDM_SLIDESHOW_TRN_ROT90", 0x10, false},
    {L"Num +", L"IDM_SLIDESHOW_ZOOMIN", 0x10, false},
    {L"Num -", L"IDM_SLIDESHOW_ZOOMOUT", 0x10, false},
    {L"Num *", L"IDM_SLIDESHOW_ZOOM100", 0x10, false},
    {L"Num 0", L"IDM_SLIDESHOW_ZOOMFIT", 0x10, false},
    {L"K", L"IDM_SLIDESHOW_LOCKZOOM", 0x10, true},
    {L"Ctrl+F", L"IDM_SLIDESHOW_FULLSCREEN", 0x10, false},
    {L"Shift+I", L"IDM_SLIDESHOW_INFO", 0x10, false},
    {L"Ctrl+I", L"IDM_SLIDESHOW_INFOFOOTER", 0x10, false},
    {L"F3", L"IDM_SLIDESHOW_RUN", 0x10, false},
    {L"F3", L"IDM_SLIDESHOW_PAUSE", 0x10, false},
    {L"Ctrl+F3", L"IDM_SLIDESHOW_SETUP", 0x10, false},
    {L"Ctrl+F3", L"IDM_SLIDESHOW_RUNWITHSETUP", 0x10, false},
    {L"Ctrl+L", L"IDM_RAW_ROTATE_LEFT", 0x80, false},
    {L"Ctrl+R", L"IDM_RAW_ROTATE_RIGHT", 0x80, false},
    {L"Ctrl+C", L"IDM_RAW_SETTINGS_COPY", 0x80, false},
    {L"Ctrl+V", L"IDM_RAW_SETTINGS_PASTEFORSELECTED", 0x80, false},
    {L"Ctrl+D", L"IDM_RAW_SETTINGS_RESETFORSELECTED", 0x80, false},
    {L"Shift+O", L"IDM_RAW_BLOWOUT", 0x80, false},
    {L"Ctrl+I", L"IDM_RAW_IMAGE_TOQUEUE", 0x80, false},
    {L"Ctrl+W", L"IDM_RAW_IMAGE_DEVELOP", 0x80, false},
    {L"Ctrl+E", L"IDM_RAW_IMAGE_TOEDITOR", 0x80, false},
    {L"Ctrl+Delete", L"IDM_RAW_FILE_DELETE", 0x80, false},
    {L"F8", L"IDM_RAW_PANEL_LEFT", 0x80, false},
    {L"F9", L"IDM_RAW_PANEL_RIGHT", 0x80, false},
    {L"F5", L"IDM_MAIN_REFRESH", 0xFFFF, false},
    {L"Ctrl+M", L"IDM_MAIN_PREFERENCES", 0xFFFF, false},
    {L"F8", L"IDM_MAIN_TOGGLE_TREE_MODE", 0xFFFF, false},
    {L"F9", L"IDM_MAIN_TOGGLE_PREVIEW_MODE", 0xFFFF, false},
    {L"Alt+1", L"IDX_WORKSPACES_FIRST", 0x8, false},
    {L"Alt+2", L"IDX_WORKSPACES_FIRST+1", 0x8, false},
    {L"Alt+3", L"IDX_WORKSPACES_FIRST+2", 0x8, false},
    {L"Alt+4", L"IDX_WORKSPACES_FIRST+3", 0x8, false},
    {L"Alt+5", L"IDX_WORKSPACES_FIRST+4", 0x8, false},
    {L"Alt+6", L"IDX_WORKSPACES_FIRST+5", 0x8, false},
    {L"Alt+7", L"IDX_WORKSPACES_FIRST+6", 0x8, false},
    {L"Alt+8", L"IDX_WORKSPACES_FIRST+7", 0x8, false},
    {L"Alt+9", L"IDX_WORKSPACES_FIRST+8", 0x8, false},
    {L"Alt+0", L"IDM_MAIN_WORKSPACE_DEFAULT", 0x8, false},
};

// Command numbers the tests below refer to by name. They must agree with the numbers in the
// catalogue and in the test module's menus, since expected menu texts spell the same numbers out
// as digits.
constexpr int IDM_GLOBAL_COPY = 10386, IDM_GLOBAL_PASTE = 10420, IDM_GLOBAL_CUT = 10391, IDM_SLIDESHOW_COPY = 10626,
              IDM_SLIDESHOW_RUN = 10645, IDM_SLIDESHOW_PAUSE = 10640, IDM_BROWSE_EDITIMAGE = 10029,
              IDM_GLOBAL_RENAME = 10434, IDM_GLOBAL_COPYTO = 10387, IDM_SORT_PLACEHOLDER = 10682;

// Formats through the real entry point with room for 64 characters, far more than the longest
// default hot key needs, so a difference in the text is not a matter of truncation. Key names come
// from the current resource handle, which the suite set-up must have set.
std::wstring Format(uint64_t key, uint32_t flags) {
  wchar_t text[64];
  EXPECT_TRUE(CCommandTable::FormatHotkey(key, flags, text, 64));
  return text;
}

class CommandTableTest : public testing::Test {
 protected:
  // Runs once for each test suite that uses this fixture, so the derived HotkeyWindow suite loads
  // the module again for itself.
  static void SetUpTestSuite() {
    KbaInit();
    // Moves registry access to a key of the test's own before any test reads, writes or deletes
    // settings; without it SetUp would delete the CommandConfig key under whatever root was in
    // force.
    KbaSetRegRoot("Software\\KelvoCommandTableTest");
    const std::string path = (kelvo::test::TestBinDir() / "commandmenus.res").string();
    module_ = LoadLibraryW(kp::Utf8ToWide(path).c_str());
    ASSERT_NE(module_, nullptr) << path;
    // FormatHotkey takes its string module from AfxGetResourceHandle, so names such as "Ctrl" and
    // "Enter" depend on this call.
    AfxSetResourceHandle(module_);
  }
  static void TearDownTestSuite() {
    // The handle is cleared before the module is freed, so that it does not go on pointing at an
    // unloaded module. Key names already loaded survive this, because the name table holds its own
    // copies.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    KbaDone();
  }
  void SetUp() override {
    // Deleting the key has to come before Initialize, which applies stored values; otherwise hot
    // keys or hidden commands saved by an earlier test would be in the table from the start.
    KbaDeleteRegKeyRecursiveW(L"CommandConfig", 0);
    CCommandTable::Initialize();
  }
  // False means nothing is saved, so changes a test made in memory do not reach the registry here.
  void TearDown() override { CCommandTable::Shutdown(false); }

  // Copies the entries out in priority order. HotkeyAt counts from 0, whereas FindHotkey reports
  // positions from 1, so the first entry is 0 for the one and 1 for the other.
  static std::vector<HotkeyEntry> List() {
    std::vector<HotkeyEntry> list;
    for (int position = 0; position < CCommandTable::HotkeyCount(); ++position) {
      list.push_back(*CCommandTable::HotkeyAt(position));
    }
    return list;
  }
  static std::vector<BYTE> CustomHotkeys() {
    // A call without a buffer returns the number of bytes needed; the second call must then write
    // exactly that many.
    std::vector<BYTE> value(static_cast<size_t>(CCommandTable::SerializeCustomHotkeys(nullptr, 0)));
    EXPECT_EQ(static_cast<int>(value.size()), CCommandTable::SerializeCustomHotkeys(value.data(), static_cast<int>(value.size())));
    return value;
  }

  static HMODULE module_;
};

HMODULE CommandTableTest::module_ = nullptr;

TEST_F(CommandTableTest, TheCatalogueHoldsEachCommandOnceWithItsStableNumber) {
  std::set<int> ids;
  std::set<std::wstring> names;
  int count = 0;
  // Walks the whole number range that holds commands and skips the gaps, so a record outside 1 to
  // 10999 would not be counted.
  for (int id = 1; id < 11000; ++id) {
    const CommandRecord* record = CCommandTable::FindRecord(id);
    if (!record) continue;
    ++count;
    EXPECT_EQ(id, record->id);
    // The insert fails on a name seen before, which is how two numbers sharing one name are
    // caught.
    EXPECT_TRUE(names.insert(record->name).second) << record->name;
    // The topic is the stable number under which settings are stored, so the record and the lookup
    // function must agree on it.
    EXPECT_EQ(HelpTopicFromCommand(id), record->topic) << record->name;
    EXPECT_TRUE(record->flags & kCommandVisible) << record->name;
  }
  // Adding or removing a catalogue command changes this total, and it has to be updated along with
  // the table.
  EXPECT_EQ(479, count);
  struct Case {
    int id;
    const wchar_t* name;
    // Position of the command's picture, or -1 for a command without one.
    int image;
    // Context bits with the visible flag taken out. The paste command's 0x2e, for example, is 0x20
    // + 0x8 + 0x4 + 0x2.
    uint32_t contexts;
  };
  const Case cases[] = {
      {10538, L"IDM_MAIN_REFRESH", -1, 0x1},          {10512, L"IDM_MAIN_FULLSCREEN", 232, 0x1},
      {10449, L"IDM_GLOBAL_TOOL_CROP", 37, 0x2},       {10134, L"IDM_EDIOTR_CROPMODE_NORMAL", -1, 0x2},
      {10336, L"IDM_EDITOR_TOOL_VSELECT", 182, 0x4},   {10169, L"IDM_EDITOR_DUPLICATE", -1, 0x6},
      {1532, L"IDX_WORKSPACES_FIRST+8", -1, 0x8},      {3224, L"IDX_MULTIFILTER_FIRST", -1, 0xa},
      {10646, L"IDM_SLIDESHOW_RUNWITHSETUP", 104, 0x10}, {10409, L"IDM_GLOBAL_INFORMATIONPANEL", 56, 0x18},
      {1933, L"IDX_COLORLABEL_FIRST+9", -1, 0x1a},     {10419, L"IDM_GLOBAL_OPEN", -1, 0x28},
      {10407, L"IDM_GLOBAL_IMAGESIZEEX", 44, 0x2a},    {10420, L"IDM_GLOBAL_PASTE", 21, 0x2e},
      {10394, L"IDM_GLOBAL_DELETEFILE_NRC", -1, 0x3e}, {10373, L"IDM_GLOBAL_BLOWOUTDETECTOR", 73, 0x52},
      {10586, L"IDM_RAW_PANEL_RIGHT", -1, 0x80},       {10126, L"IDM_DRIVEBOX", -1, 0x80000000},
  };
  for (const Case& c : cases) {
    const CommandRecord* record = CCommandTable::FindRecord(c.id);
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_STREQ(c.name, record->name);
    EXPECT_EQ(c.image, CCommandTable::GetImageIndex(c.id)) << c.name;
    // The visible flag shares the word with the contexts and is set on the catalogue's records, so
    // it is masked off before comparing.
    EXPECT_EQ(c.contexts, record->flags & ~kCommandVisible) << c.name;
  }
}

// A false result from GetCommandState still fills in the state. Callers that ignore the result
// therefore treat a number the table doesn't know as an ordinary visible command instead of hiding
// it.
TEST_F(CommandTableTest, UnknownCommandsReadVisibleAndAvailable) {
  CommandState state;
  EXPECT_FALSE(CCommandTable::GetCommandState(10000, &state));
  EXPECT_EQ(1, state.visible);
  EXPECT_EQ(1, state.available);
  EXPECT_EQ(0, state.unavailable);
  EXPECT_EQ(nullptr, CCommandTable::GetName(10000));
  EXPECT_EQ(-1, CCommandTable::GetImageIndex(10000));
  EXPECT_FALSE(CCommandTable::SetVisible(10000, false));
  EXPECT_FALSE(CCommandTable::AddHotkey(10000, 'Q', kHotkeyCtrl | kContextAll, false));
  ASSERT_TRUE(CCommandTable::SetVisible(IDM_GLOBAL_CUT, false));
  ASSERT_TRUE(CCommandTable::GetCommandState(IDM_GLOBAL_CUT, &state));
  // Hiding a command changes visible alone; available stays 1, so the two must be read separately.
  EXPECT_EQ(0, state.visible);
  EXPECT_EQ(1, state.available);
}

TEST_F(CommandTableTest, WithoutStoredValuesTheListIsThePublishedDefaults) {
  const std::vector<HotkeyEntry> list = List();
  // Stops the test when the lengths differ, because the loop uses one index for both lists and
  // would run past the end of the shorter one.
  ASSERT_EQ(std::size(kPublishedHotkeys), list.size());
  for (size_t position = 0; position < list.size(); ++position) {
    const PublishedHotkey& published = kPublishedHotkeys[position];
    const HotkeyEntry& entry = list[position];
    const CommandRecord* record = CCommandTable::FindRecord(entry.command);
    // Messages give position + 1 so that they match the one-based positions of FindHotkey.
    ASSERT_NE(record, nullptr) << position + 1;
    EXPECT_STREQ(published.command, record->name) << position + 1;
    EXPECT_EQ(record, CCommandTable::FindRecord(entry.command));
    EXPECT_EQ(published.keys, Format(entry.key, entry.flags)) << position + 1;
    // The bits above the low 16 hold modifiers and the fixed mark. Ctrl+C in all contexts is
    // 0x2FFFF, of which 0xFFFF remains.
    EXPECT_EQ(published.contexts, entry.flags & 0xFFFF) << position + 1;
    EXPECT_EQ(published.fixed, (entry.flags & kHotkeyFixed) != 0) << position + 1;
  }
  // With no changes the value is just three 32-bit words: the magic, the number of added entries
  // and the number of removed ones, both zero.
  EXPECT_EQ(12, static_cast<int>(CustomHotkeys().size())) << "nothing added, nothing removed";
}

// Changes are stored as differences from the defaults, not as a full list. Replacing Ctrl+C by
// Ctrl+Shift+Y gives one added and one removed entry, and the untouched defaults do not appear in
// the value.
TEST_F(CommandTableTest, AChangedHotKeyIsStoredAsAddedAndRemovedEntries) {
  ASSERT_TRUE(CCommandTable::RemoveHotkey(IDM_GLOBAL_COPY, 'C', kHotkeyCtrl | kContextAll));
  ASSERT_TRUE(CCommandTable::AddHotkey(IDM_GLOBAL_COPY, 'Y', kHotkeyCtrl | kHotkeyShift | kContextAll, false));
  const uint32_t topic = static_cast<uint32_t>(HelpTopicFromCommand(IDM_GLOBAL_COPY));
  // Magic, then one added entry, then one removed entry, with a count before each group. An entry
  // is topic, key and flags: Ctrl+Shift in all contexts gives 0x3FFFF and Ctrl alone 0x2FFFF. Nine
  // words make 36 bytes.
  const uint32_t words[] = {0x66436B48, 1, topic, 'Y', 0x3FFFF, 1, topic, 'C', 0x2FFFF};
  std::vector<BYTE> expected;
  for (const uint32_t word : words) {
    // Words are stored lowest byte first, so 0x3FFFF becomes FF FF 03 00. Writing the bytes out by
    // hand pins the stored format itself, apart from how the table serializes it.
    for (int shift = 0; shift < 32; shift += 8) expected.push_back(static_cast<BYTE>(word >> shift));
  }
  EXPECT_EQ(expected, CustomHotkeys());
  // One byte less than the 36 needed; the call returns 0 for a buffer that is too small.
  BYTE small[35];
  EXPECT_EQ(0, CCommandTable::SerializeCustomHotkeys(small, 35));

  // Through the registry: saved at shut-down, applied at the next start.
  CCommandTable::Shutdown(true);
  // Goes in as the capacity of the buffer and comes back as the number of bytes read, which the
  // comparison below uses as the length.
  DWORD size = 64;
  BYTE stored[64];
  ASSERT_TRUE(KbaLoadRegBYTEArrayW(L"CommandConfig", L"CfgCustomHotkeys", stored, &size, 0));
  EXPECT_EQ(expected, std::vector<BYTE>(stored, stored + size));
  CCommandTable::Initialize();
  EXPECT_EQ(expected, CustomHotkeys());
  // An added entry goes behind the defaults, which puts it last in priority. One removed and one
  // added leaves 206 entries, so this is index 205.
  const HotkeyEntry* last = CCommandTable::HotkeyAt(CCommandTable::HotkeyCount() - 1);
  EXPECT_EQ(IDM_GLOBAL_COPY, last->command);
  EXPECT_EQ(L"Ctrl+Shift+Y", Format(last->key, last->flags));
}

// A refused value does more than fail: it puts the defaults back, even over a change already made
// in memory. That is why the count returns from 205 to 206 after the first refusal.
TEST_F(CommandTableTest, StoredValuesThatDoNotFitLeaveTheDefaults) {
  CCommandTable::RemoveHotkey(IDM_GLOBAL_COPY, 'C', kHotkeyCtrl | kContextAll);
  std::vector<BYTE> value = CustomHotkeys();
  // Twelve bytes of header plus one removed entry of twelve bytes. The offsets changed below rest
  // on this layout.
  ASSERT_EQ(24u, value.size());
  std::vector<BYTE> wrong_magic = value;
  wrong_magic[0] ^= 1;
  EXPECT_FALSE(CCommandTable::ApplyCustomHotkeys(wrong_magic.data(), static_cast<int>(wrong_magic.size())));
  EXPECT_EQ(206, CCommandTable::HotkeyCount());
  std::vector<BYTE> too_many = value;
  // Offset 8 is the count of removed entries. Two of them would need 12 + 2 * 12 = 36 bytes, but
  // the value has 24.
  too_many[8] = 2;  // two removed entries in a value that holds one
  EXPECT_FALSE(CCommandTable::ApplyCustomHotkeys(too_many.data(), static_cast<int>(too_many.size())));
  EXPECT_EQ(206, CCommandTable::HotkeyCount());
  // Twenty bytes cut off the flags word of the single entry.
  EXPECT_FALSE(CCommandTable::ApplyCustomHotkeys(value.data(), 20));
  EXPECT_TRUE(CCommandTable::ApplyCustomHotkeys(value.data(), static_cast<int>(value.size())));
  // Applying starts from the defaults, so 206 less the one removed entry gives 205, whatever the
  // table held before.
  EXPECT_EQ(205, CCommandTable::HotkeyCount());
  // An entry whose number names no command is passed over.
  std::vector<BYTE> unknown = value;
  // Offsets 12 to 15 hold the entry's topic, lowest byte first; clearing the three upper bytes
  // makes the whole word 8.
  unknown[12] = 8;  // stable number 8 is not in use
  unknown[13] = unknown[14] = unknown[15] = 0;
  // An unknown number is not a format error, so the call succeeds and the remaining entries could
  // still apply. Here nothing else is left, and all 206 defaults stand.
  EXPECT_TRUE(CCommandTable::ApplyCustomHotkeys(unknown.data(), static_cast<int>(unknown.size())));
  EXPECT_EQ(206, CCommandTable::HotkeyCount());
}

// Hidden commands are stored as topics and not as command numbers, so a stored value still finds
// its commands as long as their topics stay the same.
TEST_F(CommandTableTest, HiddenCommandsRoundTripByStableNumber) {
  ASSERT_TRUE(CCommandTable::SetVisible(IDM_GLOBAL_RENAME, false));
  ASSERT_TRUE(CCommandTable::SetVisible(IDM_GLOBAL_CUT, false));
  CCommandTable::Shutdown(true);
  DWORD size = 64;
  BYTE stored[64];
  ASSERT_TRUE(KbaLoadRegBYTEArrayW(L"CommandConfig", L"CfgHiddenMenuCommands", stored, &size, 0));
  // Table order: the cut command comes before the rename command.
  const uint32_t words[] = {0x6643764D, 2, static_cast<uint32_t>(HelpTopicFromCommand(IDM_GLOBAL_CUT)),
                            static_cast<uint32_t>(HelpTopicFromCommand(IDM_GLOBAL_RENAME))};
  // Four words: the magic, the count of 2 and two topics. The count is part of the stored value,
  // so both it and the size have to agree.
  ASSERT_EQ(16u, size);
  for (int word = 0; word < 4; ++word) {
    // Puts a word together from its bytes, lowest first, so the check does not depend on the byte
    // order or alignment of the machine running it.
    EXPECT_EQ(words[word], static_cast<uint32_t>(stored[4 * word] | stored[4 * word + 1] << 8 |
                                                 stored[4 * word + 2] << 16 | stored[4 * word + 3] << 24));
  }
  // Reads the value back from the registry, as the next start of the program would. It also leaves
  // the table initialized for the shut-down in TearDown.
  CCommandTable::Initialize();
  CommandState state;
  CCommandTable::GetCommandState(IDM_GLOBAL_RENAME, &state);
  EXPECT_EQ(0, state.visible);
  CCommandTable::GetCommandState(IDM_GLOBAL_COPY, &state);
  EXPECT_EQ(1, state.visible);
  stored[0] ^= 1;
  // The bytes are reused with one bit of the magic flipped. Refusal clears the hiding that
  // Initialize had just applied, so the rename command reads visible again.
  EXPECT_FALSE(CCommandTable::ApplyHiddenCommands(stored, 16));
  CCommandTable::GetCommandState(IDM_GLOBAL_RENAME, &state);
  EXPECT_EQ(1, state.visible) << "a wrong magic leaves everything visible";
}

TEST_F(CommandTableTest, AddingReportsTheCommandThatHoldsTheKey) {
  int conflict = -1;
  // Shift+Insert in all contexts belongs to the paste command, so the add is refused and the
  // holder's number comes back. The true argument asks for the test alone, without changing the
  // list.
  EXPECT_FALSE(CCommandTable::AddHotkey(IDM_GLOBAL_CUT, VK_INSERT, kHotkeyShift | kContextAll, true, &conflict));
  EXPECT_EQ(IDM_GLOBAL_PASTE, conflict);
  EXPECT_FALSE(CCommandTable::AddHotkey(IDM_GLOBAL_CUT, VK_LWIN, kContextAll, true, &conflict)) << "a key without a name";
  // The earlier conflict number must not linger: a refusal for another reason sets it to 0, which
  // lets a caller tell "taken" from "not usable".
  EXPECT_EQ(0, conflict);
  // The paste entry's contexts include the browser, yet this is no conflict: overlapping contexts
  // are allowed, and the order of the list decides which entry runs.
  EXPECT_TRUE(CCommandTable::AddHotkey(IDM_GLOBAL_CUT, VK_INSERT, kHotkeyShift | kContextBrowser, true, &conflict))
      << "other contexts: a second entry may use the key";
  EXPECT_EQ(206, CCommandTable::HotkeyCount()) << "test-only adds nothing";
  // Removal needs the entry's full contexts. Ctrl+C is listed for all of them, so asking for the
  // browser alone finds nothing.
  EXPECT_FALSE(CCommandTable::RemoveHotkey(IDM_GLOBAL_COPY, 'C', kHotkeyCtrl | kContextBrowser));
  EXPECT_TRUE(CCommandTable::ResetHotkeys());
}

TEST_F(CommandTableTest, HotKeyTextsNameTheModifiersInOrder) {
  uint64_t key = 0;
  uint32_t flags = 0;
  int position = 0;
  // Each found position is passed back as the next start, and 0 ends the search. Command 10394 has
  // entries at 11 (Shift+Delete) and 13 (Ctrl+Shift+Delete); the first lacks the bits 0x2 and 0x4,
  // so the editor's hot key is the one at 13.
  for (int found = 0; (found = CCommandTable::FindHotkey(position, 10394, &key, &flags, kContextEditor)) != 0;) {
    position = found;
    if (flags & kHotkeyCtrl) break;
  }
  EXPECT_EQ(13, position);
  EXPECT_EQ(L"Ctrl+Shift+Delete", Format(key, flags));
  // The modifier order comes from FormatHotkey's own list, so the order in which the flags are
  // combined doesn't matter.
  EXPECT_EQ(L"Shift+Alt+Enter", Format(VK_RETURN, kHotkeyAlt | kHotkeyShift));
  EXPECT_EQ(L"Ctrl+", Format(VK_LWIN, kHotkeyCtrl)) << "a key without a name leaves the modifiers";
  EXPECT_EQ(L"`", Format(VK_OEM_3, 0));
  EXPECT_EQ(L"Num 7", Format(VK_NUMPAD7, 0));
  wchar_t cut[6];
  // Six characters hold "Ctrl+" and the terminator. "Shift" no longer fits at all, and cutting the
  // text short still counts as success.
  EXPECT_TRUE(CCommandTable::FormatHotkey(VK_DELETE, kHotkeyCtrl | kHotkeyShift, cut, 6));
  EXPECT_STREQ(L"Ctrl+", cut);
  EXPECT_FALSE(CCommandTable::FormatHotkey(VK_DELETE, 0, nullptr, 6));
  EXPECT_FALSE(CCommandTable::FormatHotkey(VK_DELETE, 0, cut, 0));
  // The name table covers codes 0 to 255, so 256 is the first one refused.
  EXPECT_EQ(nullptr, CCommandTable::GetKeyName(256, module_));
  // A start of 206 lies behind the last entry and -1 before the first; both end the search at once
  // with 0.
  EXPECT_EQ(0, CCommandTable::FindHotkey(206, 0, &key, &flags, kContextAll));
  EXPECT_EQ(0, CCommandTable::FindHotkey(-1, 0, &key, &flags, kContextAll));
}

TEST_F(CommandTableTest, CommandTextsComeFromTheMenusCleaned) {
  struct Case {
    int id;
    const wchar_t* text;
  };
  const Case cases[] = {
      {IDM_GLOBAL_COPY, L"Copy"},         // accelerator column cut, first menu wins
      {10274, L"Save As"},                // three dots and the mnemonic go
      {IDM_GLOBAL_CUT, L"Rock & Roll"},   // found in a sub-menu; "&&" leaves one
      {10530, L"Preferences"},            // empty in the first menu, found in the second
      {3224, L"Last used filter set"},    // strings of the language module
      {1524, L"Workspace"},
      {1532, L"Workspace"},
      {IDM_GLOBAL_PASTE, nullptr},        // in no menu
  };
  for (const Case& c : cases) {
    const wchar_t* text = CCommandTable::GetName(c.id);
    if (!c.text) {
      // Null here means a known command without text, the same answer GetName gives for an unknown
      // number, so callers must handle null in both cases.
      EXPECT_EQ(nullptr, text) << c.id;
    } else {
      ASSERT_NE(nullptr, text) << c.id;
      EXPECT_STREQ(c.text, text);
    }
  }
}

// The items of a menu as text: commands by number, separators as "-", sub-menus in brackets.
std::wstring Describe(HMENU menu) {
  std::wstring out;
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    if (!out.empty()) out += L' ';
    // Sub-menus are recognized before the number is read, because GetMenuItemID gives -1 for an
    // item that opens one and that would be printed as a command.
    if (const HMENU sub = GetSubMenu(menu, position)) {
      out += L'[' + Describe(sub) + L']';
      continue;
    }
    const UINT id = GetMenuItemID(menu, position);
    if (id == 0) {
      out += L'-';
      continue;
    }
    out += std::to_wstring(id);
    // The expand item's text tells which menu it would open, so it is added after the number, as
    // in "10623=2".
    if (id == IDM_MENU_EXPAND) {
      wchar_t text[16];
      GetMenuStringW(menu, static_cast<UINT>(position), text, 16, MF_BYPOSITION);
      out += L'=' + std::wstring(text);
    }
  }
  return out;
}

// The three hidden commands are 10391, 10434 and 10387. The first popup loses one item and gains a
// separator and an expand item; the third loses all its items and keeps just the expand item, with
// no separator in front; the second has nothing hidden and gets none.
TEST_F(CommandTableTest, MenusDropHiddenCommandsAndOfferTheExpandItem) {
  CCommandTable::SetVisible(IDM_GLOBAL_CUT, false);
  CCommandTable::SetVisible(IDM_GLOBAL_RENAME, false);
  CCommandTable::SetVisible(IDM_GLOBAL_COPYTO, false);
  struct Case {
    // Number of the menu to show in full, as text, or null. The bar is 1 and its popups follow in
    // order as 2, 3 and 4, so "4" restores 10434 and 10387.
    const wchar_t* expand;
    // Keeping hidden commands brings back all three and needs no expand items; removing
    // placeholders takes out 10682.
    UINT options;
    const wchar_t* menu;
    const wchar_t* expanded;  // the popup given out, described; null for none
  };
  const Case cases[] = {
      {nullptr, 0, L"[10386 - 10420 - 10623=2] [10682 10663] [10623=4]", nullptr},
      {L"4", 0, L"[10386 - 10420 - 10623=2] [10682 10663] [10434 10387]", L"10434 10387"},
      {L"2", 0, L"[10386 - 10420 10391] [10682 10663] [10623=4]", L"10386 - 10420 10391"},
      {nullptr, kMenuKeepHidden | kMenuRemovePlaceholders, L"[10386 - 10420 10391] [10663] [10434 10387]", nullptr},
      // The emptied menu at depth 1 goes; the bar that lost it gets the expand item instead.
      {nullptr, kMenuExpandAtDepth2, L"[10386 - 10420 - 10623=2] [10682 10663] - 10623=1", nullptr},
  };
  for (const Case& c : cases) {
    // Starts as a non-null dummy, so the null check below proves that LoadMenu writes the pointer
    // even when no popup is given out.
    HMENU expanded = reinterpret_cast<HMENU>(1);
    const HMENU menu = CCommandTable::LoadMenu(module_, MAKEINTRESOURCEW(2100), c.expand, &expanded, kContextEditor,
                                               c.options);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(c.menu, Describe(menu)) << c.options << (c.expand ? c.expand : L"");
    if (c.expanded) {
      ASSERT_NE(expanded, nullptr);
      // The popup given out is the one inside the loaded menu, so it is described before that menu
      // is destroyed and is not destroyed separately.
      EXPECT_EQ(c.expanded, Describe(expanded));
    } else {
      EXPECT_EQ(expanded, nullptr);
    }
    DestroyMenu(menu);
  }
  // A menu resource that doesn't exist gives null, and a null pointer for the expanded popup is
  // accepted.
  EXPECT_EQ(nullptr, CCommandTable::LoadMenu(module_, MAKEINTRESOURCEW(2999), nullptr, nullptr, kContextAll, 0));
}

TEST_F(CommandTableTest, MenuItemsShowTheirFirstHotKeyOfTheContexts) {
  // Two entries in the list copy with 0xFFFF contexts, Ctrl+C and Ctrl+Insert; the item shows
  // Ctrl+C because it stands first.
  const HMENU menu = CCommandTable::LoadMenu(module_, MAKEINTRESOURCEW(2001), nullptr, nullptr, kContextViewer, 0);
  ASSERT_NE(menu, nullptr);
  const HMENU file = GetSubMenu(menu, 0);
  wchar_t text[64];
  GetMenuStringW(file, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(L"&Copy\tCtrl+C", text);
  GetMenuStringW(file, 1, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(L"Save &As...\tCtrl+Shift+S", text);
  GetMenuStringW(GetSubMenu(file, 3), 0, text, 64, MF_BYPOSITION);
  // The item keeps its mnemonic, doubled ampersand and full stop; GetName, in contrast, returns
  // the cleaned "Rock & Roll" for the same command.
  EXPECT_STREQ(L"Rock && &Roll.\tCtrl+X", text);
  DestroyMenu(menu);
}

// Sends keys along the whole path: the host delivers a key-down, the handler passes it to
// TranslateHotkey, the table asks the window through WM_KLU_HOTKEYQUERY whether the command may
// run, and an allowed command arrives as WM_COMMAND.
class HotkeyWindow : public CommandTableTest {
 protected:
  void SetUp() override {
    // The table must be ready before the window exists, since the window's handler calls into it.
    CommandTableTest::SetUp();
    // The handler captures the fixture and reads context_ and refused_ when a message arrives, so
    // a test can change either between two presses.
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      // With Alt held Windows sends WM_SYSKEYDOWN in place of WM_KEYDOWN; without the second test
      // hot keys such as Alt+1 would not be translated.
      if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        MSG msg{window_, message, wParam, lParam, 0, {}};
        CCommandTable::TranslateHotkey(window_, &msg, context_);
        return 0;
      }
      if (message == WM_KLU_HOTKEYQUERY) {
        auto* query = reinterpret_cast<HotkeyQuery*>(lParam);
        // Recorded before the refusal, so queried_ also lists commands that did not run.
        queried_.push_back(query->command);
        // Allow is written just to refuse; otherwise the value the table sent stands. The default
        // of 0 for refused_ matches no command used here.
        if (query->command == refused_) query->allow = 0;
        return 0;
      }
      if (message == WM_COMMAND) commands_.push_back(static_cast<int>(wParam));
      // Messages not answered above, WM_COMMAND among them, go on to the default handling after
      // being recorded.
      return std::nullopt;
    });
    window_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    // Key messages go to the window with the focus, so without this the presses would not reach
    // the handler.
    SetFocus(window_);
  }
  void TearDown() override {
    // The window goes first, while the table, the log and the recording vectors its handler uses
    // are still there.
    DestroyWindow(window_);
    CommandTableTest::TearDown();
  }
  // Presses the key with the modifiers held through the host; the commands it ran.
  std::vector<int> Press(std::vector<UINT> modifiers, UINT key) {
    // Both records start empty for a press, so results of an earlier one don't mix into the
    // comparison.
    commands_.clear();
    queried_.clear();
    for (const UINT modifier : modifiers) null_host::KeyDown(modifier);
    null_host::PressKey(key);
    // Modifiers are released in reverse order, as a hand would do it, and none stays down to alter
    // the next press.
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) null_host::KeyUp(*modifier);
    return commands_;
  }

  // Declared before log_, so the host is constructed first and destroyed last, outliving the
  // message log that works on it.
  null_host::Scope host_;
  null_host::MessageLog log_{L"HotkeyWindow"};
  HWND window_ = nullptr;
  // Context handed to TranslateHotkey; a test sets it before pressing.
  uint32_t context_ = kContextBrowser;
  int refused_ = 0;
  std::vector<int> commands_, queried_;
};

// An entry runs when its key and exact modifiers match and both the entry and its command belong
// to the context. Ctrl+C in the viewer passes over the first entry, whose own contexts would fit,
// because its command does not belong there.
TEST_F(HotkeyWindow, KeysRunTheFirstEntryThatFitsTheContext) {
  struct Case {
    uint32_t context;
    std::vector<UINT> modifiers;
    UINT key;
    std::vector<int> commands;
  };
  const Case cases[] = {
      {kContextBrowser, {VK_CONTROL}, 'C', {IDM_GLOBAL_COPY}},
      {kContextViewer, {VK_CONTROL}, 'C', {IDM_SLIDESHOW_COPY}},  // the copy command lacks the viewer bit
      {kContextRaw, {VK_CONTROL}, 'C', {10592}},
      {kContextBrowser, {VK_CONTROL, VK_SHIFT}, 'C', {10022}},    // modifiers must match exactly
      {kContextBrowser, {}, 'Q', {}},
      {kContextEditor, {}, 'Q', {10332}},
      {kContextBrowser, {VK_MENU}, '1', {1524}},                  // through WM_SYSKEYDOWN
  };
  for (const Case& c : cases) {
    // Takes effect at once, as the handler reads it for the key-down that follows.
    context_ = c.context;
    EXPECT_EQ(c.commands, Press(c.modifiers, c.key)) << c.key << " in " << c.context;
  }
}

TEST_F(HotkeyWindow, ARefusedKeyFallsThroughToTheNextEntry) {
  context_ = kContextViewer;
  // F3 is also a browser slide show key in all contexts and stands earlier in the list, but the
  // queries checked below show that its command is not even asked about in the viewer.
  EXPECT_EQ(std::vector<int>{IDM_SLIDESHOW_RUN}, Press({}, VK_F3));
  refused_ = IDM_SLIDESHOW_RUN;
  EXPECT_EQ(std::vector<int>{IDM_SLIDESHOW_PAUSE}, Press({}, VK_F3));
  // The refused command is asked first and the next matching entry after it, in list order. This
  // is how one key can serve a pair such as run and pause, with the window choosing.
  EXPECT_EQ((std::vector<int>{IDM_SLIDESHOW_RUN, IDM_SLIDESHOW_PAUSE}), queried_);
  // Key-up messages are not translated; otherwise one press would run its command twice.
  MSG up{window_, WM_KEYUP, VK_F3, 0, 0, {}};
  EXPECT_FALSE(CCommandTable::TranslateHotkey(window_, &up, kContextViewer));
  MSG down{window_, WM_KEYDOWN, VK_F3, 0, 0, {}};
  // Without a window there is nobody to ask or to send the command to, so even a matching key-down
  // is left alone.
  EXPECT_FALSE(CCommandTable::TranslateHotkey(nullptr, &down, kContextViewer));
}

TEST_F(HotkeyWindow, MenuLinksRunTheirNamedCommand) {
  EXPECT_TRUE(OpenLinkUrl(window_, L"MENU://Browser.Current.Edit"));
  // One command arrives, and the upper-case "MENU" shows that the scheme is matched without regard
  // to case.
  EXPECT_EQ(std::vector<int>{IDM_BROWSE_EDITIMAGE}, commands_);
  // An empty name, an unknown name, empty text and a null pointer are all reported as not opened,
  // so the caller can tell that nothing ran.
  EXPECT_FALSE(OpenLinkUrl(window_, L"menu://"));
  EXPECT_FALSE(OpenLinkUrl(window_, L"menu://Browser.Nothing"));
  EXPECT_FALSE(OpenLinkUrl(window_, L""));
  EXPECT_FALSE(OpenLinkUrl(window_, nullptr));
  EXPECT_FALSE(OpenLinkUrl(nullptr, L"menu://Browser.Current.Edit")) << "no main window here";
}

TEST(DialogHelp, TemplatesNameTheCommandOfTheirTopic) {
  // 0 means no help command. 2999 and 3388 lie just outside the dialog numbers, and 3319 shows
  // that a number between them can lack one too. 3378 and 3387 are the two ends of the search
  // sheet's pages.
  const std::pair<int, int> cases[] = {{3000, 10517}, {3001, 10011}, {3002, 10010}, {3003, 10066}, {3009, 10066},
                                       {3309, 3309},  {3318, 3318},  {3327, 3327},  {3340, 3340},  {3378, 10028},
                                       {3387, 10028}, {2999, 0},     {3388, 0},     {3319, 0}};
  for (const auto& [dialog, command] : cases) EXPECT_EQ(command, GetHelpCommandForDialog(dialog)) << dialog;
}

// A dialog takes the topic of its help command, a command its own; the search sheet's pages
// (3378 to 3387) share the search command's.
TEST(DialogHelp, IdentifiersNameTheTopicOfTheirDialogOrCommand) {
  // Since 0 stands for "no topic", this keeps the comparison for 3380 from passing merely because
  // both sides are 0.
  EXPECT_NE(HelpTopicFromCommand(10028), 0);
  // Dialog 3000 goes through its help command 10517 to that command's topic, while 10386 is a
  // command itself and is looked up directly. A number that is neither gives 0.
  const std::pair<int, int> cases[] = {{3380, HelpTopicFromCommand(10028)}, {3000, HelpTopicFromCommand(10517)},
                                       {10386, HelpTopicFromCommand(10386)}, {2999, 0}, {0, 0}};
  for (const auto& [id, topic] : cases) EXPECT_EQ(HelpTopicFromId(id), topic) << id;
}

}  // namespace
