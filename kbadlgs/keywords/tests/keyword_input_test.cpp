// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree answering the user on the headless host, over a real keywords.xml: clicks
// with Ctrl and Shift, the keys and the type-ahead search, the questions before deleting, the
// right-button menu with its move-to submenu, double clicks and the forwarded commands; every
// edit read back from the saved file.
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "kbadlgs/keywords/tests/tree_fixture.h"
#include "kba/drag_drop.h"
#include "klu/controls/menus/ext_menu.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/ole.h"
#include "platform/ui/tests/copy_drop_target.h"
#include "platform/win/global_memory.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
using tree_test::TreeTest;

constexpr UINT kOwnerFilterAnd = 777;
constexpr UINT kOwnerDoubleClick = 778;

// A window's drop target that takes copies and keeps the keyword names it got, read within the
// block's size.
class KeywordTarget : public CopyDropTarget {
 public:
  std::wstring names;

 protected:
  void Dropped(IDataObject* data) override {
    FORMATETC format{static_cast<CLIPFORMAT>(Kda::GetCF_KEYWORD_DRAGDROP()), nullptr, DVASPECT_CONTENT, -1,
                     TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return;
    const auto* list = static_cast<const wchar_t*>(GlobalLock(medium.hGlobal));
    names.assign(list, GlobalSize(medium.hGlobal) / sizeof(wchar_t));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
};

class KeywordInput : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == tree_.m_hWnd) ownerCommands_.push_back(LOWORD(wParam));
      return std::nullopt;
    });
  }
  // A key or a character as the message loop hands it to the tree: whether it was taken.
  bool Send(UINT message, WPARAM wParam) {
    MSG msg{tree_.m_hWnd, message, wParam, 0, static_cast<DWORD>(null_host::Now()), {}};
    return tree_.PreTranslateMessage(&msg) != FALSE;
  }
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) Send(WM_CHAR, *c);
  }
  // Answers the next message box with the button, noting whether it offered Cancel.
  void AnswerBox(int button, bool* offeredCancel) {
    null_host::WhenIdle([button, offeredCancel] {
      for (const HWND box : null_host::TopLevelWindows()) {
        if (!IsWindowVisible(box) || !GetDlgItem(box, IDYES)) continue;
        *offeredCancel = GetDlgItem(box, IDCANCEL) != nullptr;
        PostMessageW(box, WM_COMMAND, button, 0);
        return;
      }
    });
  }
  static void QueueKey(UINT vk) {
    null_host::WhenIdle([vk] {
      kp::ui::InjectKey(vk, true);
      kp::ui::InjectKey(vk, false);
    });
  }
  // The open menu's level at the depth (0: the menu itself).
  static CExtMenuPopup* MenuLevel(int depth) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); w;
         w = FindWindowExW(nullptr, w, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
      int levels = 0;
      for (HWND owner = GetWindow(w, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
        wchar_t name[64]{};
        GetClassNameW(owner, name, 64);
        if (std::wstring(name) != L"KLU_WND_EXTMENUPOPUP") break;
        ++levels;
      }
      if (levels == depth && IsWindowVisible(w)) return static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(w));
    }
    return nullptr;
  }
  // The texts of a menu level's items, "-" for a separator, a check mark as "*".
  static std::vector<std::string> Items(const CExtMenuPopup* level) {
    std::vector<std::string> texts;
    for (int i = 0; level && i < level->ItemCount(); ++i) {
      const ExtMenuItem& item = level->Item(i);
      std::string text = kp::WideToUtf8(item.pszText.substr(0, item.pszText.find(L'\t')));
      std::erase(text, '&');
      texts.push_back(item.bSeparator ? "-" : (item.bChecked ? "*" : "") + text);
    }
    return texts;
  }
  void RightClick(const wchar_t* name) { null_host::Click(RowPoint(name), kp::ui::MouseButton::kRight); }

  std::vector<UINT> ownerCommands_;
};

TEST_F(KeywordInput, ClicksWithCtrlAndShiftSelect) {
  Open();
  const struct {
    std::initializer_list<const wchar_t*> before;
    UINT modifier;  // a key held during the click, or 0
    const wchar_t* target;
    bool dragAway;  // pressed on the target, then moved to another row before the release
    const char* after;
  } cases[] = {
      {{L"a", L"bc", L"pier"}, 0, L"bc", false, "bc"},  // a plain click on a member selects it alone
      {{L"a"}, 0, L"pier", false, "pier"},
      {{L"a", L"bc"}, VK_CONTROL, L"bc", false, "a"},  // Ctrl on a selected node deselects it on release
      {{L"a", L"bc"}, VK_CONTROL, L"bc", true, "a bc"},  // dragging away instead keeps it
      {{L"a"}, VK_CONTROL, L"pier", false, "a pier"},
      {{L"pier", L"Anna"}, VK_SHIFT, L"bc", false, "Anna Places Asia Europe Paris Prague a bc pier"},
      {{L"Prague"}, VK_SHIFT, L"Places", false, "Places Asia Europe Paris Prague"},
      {{}, VK_SHIFT, L"bc", false, "bc"},
  };
  for (const auto& c : cases) {
    Select(c.before);
    if (c.modifier) null_host::KeyDown(c.modifier);
    null_host::MouseDown(RowPoint(c.target));
    if (c.dragAway) null_host::MoveMouse(RowPoint(L"pier"));
    null_host::MouseUp(RowPoint(c.dragAway ? L"pier" : c.target));
    if (c.modifier) null_host::KeyUp(c.modifier);
    EXPECT_EQ(Selected(), c.after) << kp::WideToUtf8(c.target) << " with key " << c.modifier;
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(tree_.GetSelectionCount(), static_cast<int>(tree_.DumpSelection(nullptr, 0)));
  }
  // The marker toggles the category; a click below the rows deselects everything.
  RECT row{};
  tree_.RowRect(Node(L"Europe"), &row);
  POINT marker{row.left + 2 + CKwgKeywordTree::kIndent + 5, (row.top + row.bottom) / 2};
  ClientToScreen(tree_.m_hWnd, &marker);
  null_host::Click(marker);
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Europe")), 1);
  EXPECT_EQ(Selected(), "bc") << "the marker leaves the selection";
  POINT below{120, 370};
  ClientToScreen(tree_.m_hWnd, &below);
  null_host::Click(below);
  EXPECT_EQ(Selected(), "");
}

TEST_F(KeywordInput, KeysChooseNodesAndAreTaken) {
  Open();
  const struct {
    const wchar_t* selected;  // null: no selection
    UINT key;
    const char* after;
    int europeCollapsed;  // Europe's collapsed flag afterwards
  } cases[] = {
      {L"Paris", VK_LEFT, "Europe", 0},
      {L"a", VK_LEFT, "a", 0},  // a top-level keyword has no parent to go to
      {L"Europe", VK_BACK, "Europe", 1},
      {L"Europe", VK_RIGHT, "Europe", 0},
      {L"Europe", VK_RIGHT, "Paris", 0},
      {nullptr, VK_RIGHT, "People", 0},
      {L"Anna", VK_UP, "People", 0},
      {L"People", VK_UP, "People", 0},
      {nullptr, VK_UP, "pier", 0},
      {L"Prague", VK_DOWN, "a", 0},
      {L"pier", VK_DOWN, "pier", 0},
      {nullptr, VK_DOWN, "People", 0},
      {L"bc", VK_HOME, "People", 0},
      {L"Anna", VK_END, "pier", 0},
      {L"Europe", VK_SUBTRACT, "Europe", 1},
      {L"Europe", VK_ADD, "Europe", 0},
      {L"Europe", VK_DOWN, "Paris", 0},
  };
  for (const auto& c : cases) {
    if (c.selected) {
      Select({c.selected});
    } else {
      tree_.DeselectAllKeywords();
    }
    EXPECT_TRUE(Send(WM_KEYDOWN, c.key));
    EXPECT_EQ(Selected(), c.after) << (c.selected ? kp::WideToUtf8(c.selected) : "none") << " key " << c.key;
    EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Europe")), c.europeCollapsed) << "key " << c.key;
  }
  EXPECT_FALSE(Send(WM_KEYDOWN, VK_F5)) << "other keys go on";
  // Up from a collapsed category's next row lands on the category, not inside it.
  tree_.CollapseKeyword(Node(L"Europe"));
  Select({L"a"});
  Send(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(Selected(), "Europe");
}

TEST_F(KeywordInput, TabMovesTheFocusBetweenTheTreeAndTheEditBar) {
  Open();
  EXPECT_FALSE(Send(WM_KEYDOWN, VK_TAB)) << "without the edit bar Tab is the dialog's";
  tree_.EnableEditBar(1);
  SetFocus(tree_.m_hWnd);
  EXPECT_TRUE(Send(WM_KEYDOWN, VK_TAB));
  EXPECT_EQ(tree_.HasInplaceEditFocus(), 1);
  Select({L"a"});
  EXPECT_FALSE(Send(WM_KEYDOWN, VK_DOWN)) << "keys in the field are the field's";
  EXPECT_EQ(Selected(), "a");
  EXPECT_TRUE(Send(WM_KEYDOWN, VK_TAB));
  EXPECT_EQ(GetFocus(), tree_.m_hWnd);
}

TEST_F(KeywordInput, TypingSearchesByPrefixAndRepeatedLettersStepThroughTheMatches) {
  Open();
  tree_.CollapseKeyword(Node(L"Europe"));
  std::vector<std::string> steps;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(Send(WM_CHAR, L'p'));
    steps.push_back(Selected());
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"People", "Places", "Paris", "Prague", "pier", "People"}));
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Europe")), 0) << "a match inside a collapsed category is shown";
  null_host::AdvanceClock(1100);  // a pause starts a new text
  Type(L"pi");
  EXPECT_EQ(Selected(), "pier");
  EXPECT_EQ(tree_.TypeAheadMatch(), Node(L"pier"));
  null_host::AdvanceClock(1100);
  Type(L"PR");
  EXPECT_EQ(Selected(), "Prague") << "without regard to case";
  Type(L"x");
  EXPECT_EQ(Selected(), "Prague") << "no match changes nothing";
  EXPECT_EQ(tree_.TypeAheadMatch(), nullptr);
  // The edit bar's field searches too.
  tree_.EnableEditBar(1);
  null_host::AdvanceClock(1100);
  SetWindowTextW(tree_.EditField().m_hWnd, L"As");
  EXPECT_EQ(Selected(), "Asia");
}

TEST_F(KeywordInput, DeletingAsksOnceAndACategoryWithChildrenAsksWhetherTheyGoToo) {
  Open();
  const struct {
    std::initializer_list<const wchar_t*> selection;
    int answer;
    bool cancelOffered;
    const char* saved;
    int selectedAfter;
  } cases[] = {
      {{L"a", L"bc"}, IDNO, false, "People{Anna} Places{Asia{} Europe{Paris Prague}} a bc pier", 2},
      {{L"a", L"bc"}, IDYES, false, "People{Anna} Places{Asia{} Europe{Paris Prague}} pier", 0},
      {{L"Europe", L"Paris", L"pier"}, IDCANCEL, true, "People{Anna} Places{Asia{} Europe{Paris Prague}} pier", 3},
      // No: the children move up; Paris, selected too, is deleted at its new place.
      {{L"Europe", L"Paris", L"pier"}, IDNO, true, "People{Anna} Places{Asia{} Prague}", 0},
      {{L"People"}, IDYES, true, "Places{Asia{} Prague}", 0},
  };
  for (const auto& c : cases) {
    Select(c.selection);
    bool cancelOffered = false;
    AnswerBox(c.answer, &cancelOffered);
    EXPECT_TRUE(Send(WM_KEYDOWN, VK_DELETE));
    EXPECT_EQ(cancelOffered, c.cancelOffered);
    EXPECT_EQ(Saved(), c.saved);
    EXPECT_EQ(tree_.GetSelectionCount(), c.selectedAfter);
  }
  EXPECT_EQ(tree_.FindKeyword(L"Anna"), nullptr);
}

TEST_F(KeywordInput, AReadOnlyFileTakesNoEditsButStillSelectsAndExpands) {
  Open();
  chmod(File().c_str(), 0444);
  tree_.Store().Reload();
  ASSERT_EQ(tree_.IsReadOnly(), 1);
  Select({L"a"});
  EXPECT_TRUE(Send(WM_KEYDOWN, VK_DELETE));
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kMakeCategory, 0);
  EXPECT_EQ(tree_.IsKeywordCategory(Node(L"a")), 0);
  EXPECT_TRUE(Send(WM_KEYDOWN, VK_DOWN));
  EXPECT_EQ(Selected(), "bc");
  chmod(File().c_str(), 0644);
}

TEST_F(KeywordInput, TheMenuOffersTheCommandsThatApplyAndMovesTheSelection) {
  Open();
  tree_.SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_AND(kOwnerFilterAnd, nullptr, 0);
  tree_.SetCmdNotify_IDM_KEYWORDS_ADDTOBROWSESELECTION(0, nullptr, 1);  // no owner id: removed while disabled
  Select({L"Paris", L"Prague"});
  std::vector<std::string> menu, moveTo;
  null_host::WhenIdle([&] { menu = Items(MenuLevel(0)); });
  QueueKey(VK_UP);
  QueueKey(VK_RIGHT);
  null_host::WhenIdle([&] { moveTo = Items(MenuLevel(1)); });
  for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) QueueKey(key);  // "Asia"
  RightClick(L"Paris");
  EXPECT_EQ(menu, (std::vector<std::string>{"New keyword...", "Edit...", "Delete", "-", "Expand", "Collapse all", "-",
                                            "Browse filter", "-", "Move to"}));
  EXPECT_EQ(moveTo, (std::vector<std::string>{"(Top level)", "Asia", "*Europe", "People", "Places"}));
  EXPECT_EQ(Saved(), "People{Anna} Places{Asia{Paris Prague} Europe{}} a bc pier");
  EXPECT_EQ(GetCapture(), nullptr);

  // One category: neither it nor anything inside it is a place to move to.
  Select({L"Places"});
  null_host::WhenIdle([&] { menu = Items(MenuLevel(0)); });
  QueueKey(VK_UP);
  QueueKey(VK_RIGHT);
  null_host::WhenIdle([&] { moveTo = Items(MenuLevel(1)); });
  QueueKey(VK_ESCAPE);
  QueueKey(VK_ESCAPE);
  RightClick(L"Places");
  EXPECT_EQ(moveTo, (std::vector<std::string>{"*(Top level)", "People"}));
  EXPECT_NE(std::find(menu.begin(), menu.end(), "Make a keyword"), menu.end());
  EXPECT_EQ(std::find(menu.begin(), menu.end(), "Make a category"), menu.end());
  EXPECT_EQ(Selected(), "Places") << "a right click keeps the selection";

  // Two nodes of different parents: no move-to submenu. A forwarded command reaches the owner.
  Select({L"Anna", L"a"});
  null_host::WhenIdle([&] { menu = Items(MenuLevel(0)); });
  QueueKey(VK_UP);
  QueueKey(VK_RIGHT);
  QueueKey(VK_DOWN);
  QueueKey(VK_RETURN);  // Browse filter > And
  RightClick(L"a");
  EXPECT_EQ(menu.back(), "Browse filter");
  EXPECT_EQ(ownerCommands_, std::vector<UINT>{kOwnerFilterAnd});
  EXPECT_EQ(Selected(), "Anna a");
}

TEST_F(KeywordInput, MenuCommandsChangeTheKindAndCollapseEverything) {
  Open();
  Select({L"Europe"});
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kMakeKeyword, 0);
  EXPECT_EQ(Saved(), "People{Anna} Places{Asia{} Europe Paris Prague} a bc pier");
  Select({L"bc"});
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kMakeCategory, 0);
  EXPECT_EQ(Saved(), "bc{} People{Anna} Places{Asia{} Europe Paris Prague} a pier");
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kCollapseAll, 0);
  for (const wchar_t* name : {L"People", L"Places", L"Asia", L"bc"}) EXPECT_EQ(tree_.IsKeywordCollapsed(Node(name)), 1);
  Select({L"Places"});
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kExpand, 0);
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Places")), 0);
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kExpand, 0);  // no longer applies
  SendMessageW(tree_.m_hWnd, WM_COMMAND, CKwgKeywords::kCollapse, 0);
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Places")), 1);
}

TEST_F(KeywordInput, DraggingAwayFromASelectedRowDragsTheSelectedNames) {
  Open();
  const HWND target = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 600, 100, 200, 200,
                                      nullptr, nullptr, nullptr, nullptr);
  KeywordTarget drops;
  ASSERT_EQ(RegisterDragDrop(target, &drops), S_OK);
  tree_.EnableDragDropSource(1);
  Select({L"bc", L"Paris"});
  null_host::MouseDown(RowPoint(L"bc"));
  null_host::WhenIdle([] { kp::ui::InjectMouseMove({650, 150}); });
  null_host::WhenIdle([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {660, 150}); });
  null_host::MoveMouse(RowPoint(L"pier"));  // off the pressed row: the drag runs until the drop
  EXPECT_EQ(drops.names, std::wstring(L"Paris\0bc\0\0", 10));
  EXPECT_EQ(Selected(), "Paris bc") << "the selection stays";
  EXPECT_EQ(GetCapture(), nullptr);
  RevokeDragDrop(target);
  DestroyWindow(target);
}

TEST_F(KeywordInput, ADoubleClickTogglesACategoryOrTellsTheOwner) {
  Open();
  null_host::DoubleClick(RowPoint(L"Places"));
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Places")), 1);
  null_host::DoubleClick(RowPoint(L"Places"));
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Places")), 0);
  tree_.SetCmdNotify_LButtonDblClk(kOwnerDoubleClick);
  null_host::DoubleClick(RowPoint(L"Places"));
  EXPECT_EQ(tree_.IsKeywordCollapsed(Node(L"Places")), 0);
  EXPECT_EQ(ownerCommands_, std::vector<UINT>{kOwnerDoubleClick});
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
