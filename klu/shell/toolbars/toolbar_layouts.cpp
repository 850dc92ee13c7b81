// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/toolbars/toolbar_layouts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kba/registry.h"
#include "klu/browser/command_numbers.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/registry.h"

// Keeps one layout record per tool bar and moves it between the registry, the windows and the bar
// controls. Init gives each record its key and loads it; a key without the expected version takes
// the default list in kBars, turned from text into entries by ParseToolBarList. SetLayout and
// SetVisible change the record in memory and tell the windows that show the bar, while writing to
// the registry takes a separate call of Save. ApplyTo hands the stored entries to a control. Bar
// numbers are the row numbers of kBars throughout.
CToolBarLayouts theToolBarLayouts;

namespace {

// Written by Save and compared by Load. A key with any other number, or with none, has its items
// ignored and the bar takes its defaults.
constexpr int kStoredVersion = 3;

// AvailableList finds these five lists by address, not by text, so a row of kBars must name the
// array itself; a literal with the same text would not be found.
const char kBrowserCommands[] =
    "10008 10011 10007 10006 10012 10010 10009 10369 | 10686/10 10466 10467 10468 10463 10464 10425 10410 10389 "
    "10379 10444 10402 10398 10469 10374 10382 10417 10377 10396 10470 10392 10395 10411 10380 10404 10435 10370 "
    "10401 10418 10471 10421 10422 10397 10381 10414 10400 10385 10446 10442 | 10399 10403 10443 10368 10372 10383 "
    "10406 10407 10376 10375 10388 10445 10408 10020 10384 10413/9 | 10044 10071 10107 10097 10098 10099 10436 "
    "10439 10433 10437 10440 10043 10685/10 10055 10409 10024 10106 10424 10013 10047 | 10416 10063 10064 10065 "
    "10391 10386 10022 10420 10069 10434 10393 10387 10412 10093 10045 10082 10058 10019 10103 | 10068 10015 10051 "
    "10072 10070 10061 10062 10060 | 10100 10102 10073 10074 10075 10076 10077 10052 10050 10094 10017 10028";
const char kNavigateCommands[] = "10364/9 10366/9 10367 10365/9 10655/9 10502/9 10126/7 | 10085 10046";
const char kEditorCommands[] =
    "10235 10238 10260 10261 10369 10137 10273 10274 10384 10187 10254 10236 10208 10387 10412 10434 10393 10256 "
    "10257 10204 10436 10439 10433 10437 10440 10153 | 10342/9 10259/9 10136 10386 10420 10239 10243 10686/10 10466 "
    "10467 10468 10463 10464 10406 10407 10376 10375 10388 10445 10408 10143 10144 10145 10142 10372 10383 10413/9 | "
    "10425 10410 10389 10379 10444 10402 10398 10469 10374 10382 10417 10377 10396 10470 10392 10395 10411 10380 "
    "10404 10435 10370 10401 10418 10471 10421 10422 10397 10381 10414 10400 10385 10446 10442 10344 10399 10403 "
    "10443 10368 | 10350 10351 10348 10352 10354 10353 10155 10188 10373 10441 10138 10255 10237 10164";
const char kZoomCommands[] = "10349/7 10350 10351 10348 10352 10354 10353 |";
const char kViewerCommands[] =
    "10630 10641 10638 10635 | 10645 10646 | 10639 10626 10387 10412 10434 10393 10718 10686/10 10643 10644 10685/10 "
    "10642 10409 10627 10439 10653 10654 10651 10652 10636 | 10441 10373 10629";

// The rows keep two rules: available is set exactly where customisable is true, and defaults is
// never null, because the parser reads it without a check. A nameId of 0 gives the bar an empty
// name.
struct BarInfo {
  const wchar_t* key;
  bool customisable;
  UINT nameId;
  const char* defaults;
  const char* available;
};

// The row number is the bar number that windows, WindowsOfBar and TellWindows use, so moving a row
// would send changes to the wrong windows. The part of a key after its last backslash must stay
// unique, since KeyOf keeps just that part under a base key.
const BarInfo kBars[kToolBarCount] = {
    {L"ToolBars11\\BrowseMain", true, 31552,
     "10008 | 10686/10 10466 10467 | 10685/10 10055 10409 | 10085/8 10046/8 | 10073/8 10094/8 10028/8",
     kBrowserCommands},
    {L"ToolBars11\\BrowseUser", true, 31560,
     "10425/8 10410 10389 10379 10444 10469 10406 10020 10413/9 | 10436 10439", kBrowserCommands},
    {L"ToolBars11\\BrowseNavigate", true, 31557, "10364/9 10366/9 | 10367 10365/9 | 10655/9 10502/9 | 10126/7",
     kNavigateCommands},
    {L"ToolBars11\\EditorMain", true, 31552,
     "10254 10236 | 10238 10273 10256 | 10386 10420 10239 | 10342/9 10259/9 | 10466 10467", kEditorCommands},
    {L"ToolBars11\\EditorZoom", true, 31561, "10349/7 10350 10351 10348", kZoomCommands},
    {L"ToolBars11\\EditorUser", true, 31560, "10425/8 10410 10389 10379 10444 10469 10406 10413/9", kEditorCommands},
    {L"ToolBars11\\ViewerMain", true, 31552,
     "10641 10638 | 10645 | 10639 10626 10393 | 10686/10 10643 10644 | 10685/10 10642 10409 | 10627 10439 | 10653 "
     "10654 10651 10652 10636",
     kViewerCommands},
    {L"ToolBars11\\EditorTools", false, 0,
     "10339 10330 10449 10460 10448 10458 10454 | 10459 10447 10461 10450 10326 | 10462 10452 10451 | 10331 10333 "
     "10327 10329 10328 10338 10332 | 10455 10457 10456 | 10453 10325",
     nullptr},
    {L"ToolBars11\\VectorEditorMain", false, 0,
     "10238 10273 | 10256 10182 10258 | 10386 10420 | 10342 10259 | 10255 10237 10164", nullptr},
    {L"ToolBars11\\VectorEditorTools", false, 0, "10336 10334 10337 10335 | 10339 10330 | 10352 10354 10350", nullptr},
    {L"ToolBars11\\VectorEditorText", false, 0,
     "10692/7 | 10699/7 | 10689 10694 | 10696 10690 10698 10695 10693 | 10697/4", nullptr},
    {L"ToolBars11\\ViewerAttributes", false, 31551, "10431/12 | 10378/13", nullptr},
    {L"ToolBars11\\EditorMask", false, 31556, "", nullptr},
    {L"ToolBars11\\Main", false, 0, "10512/9 | 10539 | 10528", nullptr},
};

// The available-command lists as entries, each ended by a group -1 entry; made once.
const std::vector<SExtToolBarEntry>& AvailableList(const char* list) {
  // Each list is parsed on its first request and not changed afterwards, so the pointers that
  // GetAvailableCommands gives out stay valid.
  static std::vector<SExtToolBarEntry> lists[5];
  static const char* sources[5] = {kBrowserCommands, kNavigateCommands, kEditorCommands, kZoomCommands,
                                   kViewerCommands};
  for (int i = 0; i < 5; ++i) {
    if (sources[i] != list) continue;
    // Emptiness can stand for "not parsed yet" because a parsed list holds at least its end entry.
    if (lists[i].empty()) {
      lists[i] = ParseToolBarList(list);
      // Parsed entries are all of group 1, so a reader of the bare pointer can stop at group -1
      // without knowing the length.
      lists[i].push_back(SExtToolBarEntry{-1, 0, 0});
    }
    return lists[i];
  }
  static const std::vector<SExtToolBarEntry> none;
  return none;
}

// With the base key "Backup\\Bars", the key "ToolBars11\\EditorZoom" becomes
// "Backup\\Bars\\EditorZoom". A key without a backslash is kept whole, as npos + 1 wraps round to
// 0.
std::wstring KeyOf(const ToolBarLayout& layout, const wchar_t* baseKey) {
  std::wstring key(layout.key.GetString());
  if (!baseKey) return key;
  return std::wstring(baseKey) + L"\\" + key.substr(key.rfind(L'\\') + 1);
}

// Item 3 is stored under the value names "3_id" and "3_type".
std::wstring ItemName(int i, const wchar_t* field) { return std::to_wstring(i) + field; }

// False for -1 as well, so methods that take -1 for all bars test for it before this check.
bool IsBar(int bar) { return bar >= 0 && bar < kToolBarCount; }

// Each live window of the list that shows bars; removals meanwhile only mark their nodes.
template <typename Tell>
void TellClients(CKluCoordinator::WindowList& list, Tell tell) {
  list.BeginWalk();
  for (auto* node = list.First(); node; node = list.Next(node)) {
    // A registered window that shows no bars fails the cast and is passed over.
    if (auto* client = dynamic_cast<CToolBarLayoutsClient*>(node->value)) tell(*client);
  }
  list.EndWalk();
}

// The registered module windows that show the bar when its layout or visibility changes.
CKluCoordinator::WindowList* WindowsOfBar(CKluCoordinator& coordinator, int bar, bool visibility) {
  // Bars 0 and 1 are served by TellWindows before it comes here. Bars 7 to 10 and 13 fall to the
  // default, so their change is stored and no window is told.
  switch (bar) {
    case 2:
      return &coordinator.Browsers();
    case 3:
    case 4:
    case 5:
      return &coordinator.Editors();
    case 12:  // the mask bar has no layout of its own to rebuild
      return visibility ? &coordinator.Editors() : nullptr;
    case 6:
    case 11:
      return &coordinator.Viewers();
    default:
      return nullptr;
  }
}

}  // namespace

// "10364/9 | 10367" gives three entries: command 10364 of kind 9, a separator with id 0, and
// command 10367 of kind TBI_BUTTON. An empty text gives no entries.
std::vector<SExtToolBarEntry> ParseToolBarList(const char* list) {
  std::vector<SExtToolBarEntry> items;
  // The text may hold only numbers, blanks, bars and slashes; each branch then moves p forward,
  // which is what ends the loop.
  for (const char* p = list; *p;) {
    if (*p == ' ') {
      ++p;
    } else if (*p == '|') {
      items.push_back(SExtToolBarEntry{1, 0, TBI_SEPARATOR});
      ++p;
    } else {
      char* end = nullptr;
      const int id = static_cast<int>(std::strtol(p, &end, 10));
      int kind = TBI_BUTTON;
      // strtol left end on the first character after the id, so a slash is recognised only when it
      // follows directly. The second call moves end past the kind.
      if (*end == '/') kind = static_cast<int>(std::strtol(end + 1, &end, 10));
      items.push_back(SExtToolBarEntry{1, id, kind});
      p = end;
    }
  }
  return items;
}

// With s for a separator, "s A s s B s" becomes "s A s B", and a list of separators alone becomes
// empty.
void CleanUpSeparators(std::vector<SExtToolBarEntry>* items) {
  std::vector<SExtToolBarEntry> kept;
  for (const SExtToolBarEntry& item : *items) {
    const bool separator = item.kind == TBI_SEPARATOR;
    // The comparison is with the last entry kept, not the last one read, so a run of any length
    // shrinks to its first separator.
    if (separator && !kept.empty() && kept.back().kind == TBI_SEPARATOR) continue;
    kept.push_back(item);
  }
  while (!kept.empty() && kept.back().kind == TBI_SEPARATOR) kept.pop_back();
  *items = std::move(kept);
}

// The bars' settings are read in one read batch, which walks the settings path once for them all.
void CToolBarLayouts::Init() {
  // A second run would load the registry again and drop changes that were not saved yet.
  if (initialised) return;
  initialised = TRUE;
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  // Key and visibility must be set before Load: it builds the registry path from the key and takes
  // the present visibility as the default for a missing value.
  for (int bar = 0; bar < kToolBarCount; ++bar) {
    layouts[bar].bar = bar;
    layouts[bar].visible = TRUE;
    layouts[bar].key = kBars[bar].key;
    Load(bar, nullptr);
  }
}

void CToolBarLayouts::ResetToDefaults(int bar) {
  if (bar == -1) {
    // The single resets tell no window, so one refresh after the loop covers them all.
    for (int i = 0; i < kToolBarCount; ++i) ResetToDefaults(i);
    Refresh(-1, 0, 0);
    return;
  }
  if (!IsBar(bar)) return;
  // Only the items change; the bar stays shown or hidden as it was.
  layouts[bar].items = ParseToolBarList(kBars[bar].defaults);
  CleanUpSeparators(&layouts[bar].items);
}

void CToolBarLayouts::Load(int bar, const wchar_t* baseKey) {
  if (bar == -1) {
    {
      // The inner block ends the read batch before Refresh makes the windows rebuild their bars.
      const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
      for (int i = 0; i < kToolBarCount; ++i) Load(i, baseKey);
    }
    Refresh(-1, 0, 0);
    return;
  }
  if (!IsBar(bar)) return;
  ToolBarLayout& layout = layouts[bar];
  const std::wstring key = KeyOf(layout, baseKey);
  // Read before the version test, so a bar's visibility survives even when its items are dropped
  // for the defaults.
  layout.visible = KbaLoadRegBOOLW(key.c_str(), L"bVisible", layout.visible, 0);
  // A missing version reads as -1 and so counts as a mismatch; this is how a bar that was never
  // saved gets its defaults.
  if (KbaLoadRegIntW(key.c_str(), L"version", -1, INT32_MIN, INT32_MAX, 0) != kStoredVersion) {
    ResetToDefaults(bar);
    return;
  }
  layout.items.clear();
  // With the right version, a count of 0 is a valid layout: a bar the user emptied stays empty and
  // does not return to its defaults.
  const int count = KbaLoadRegIntW(key.c_str(), L"count", 0, INT32_MIN, INT32_MAX, 0);
  for (int i = 0; i < count; ++i) {
    const int number = KbaLoadRegIntW(key.c_str(), ItemName(i, L"_id").c_str(), -1, INT32_MIN, INT32_MAX, 0);
    const int kind = KbaLoadRegIntW(key.c_str(), ItemName(i, L"_type").c_str(), 0, INT32_MIN, INT32_MAX, 0);
    // -1 is the default for a missing value, so a gap in the numbering costs one item and the rest
    // still load.
    if (number == -1) continue;
    // Separators are stored with number 0, which passes through unconverted here and in Save.
    layout.items.push_back(SExtToolBarEntry{1, number == 0 ? 0 : CommandFromHelpTopic(number), kind});
  }
}

void CToolBarLayouts::Save(int bar, const wchar_t* baseKey) const {
  if (bar == -1) {
    for (int i = 0; i < kToolBarCount; ++i) {
      // Bars that can't be customised are left out of a save of all bars. Before Init the keys are
      // empty, and nothing is written then.
      if (kBars[i].customisable && !layouts[i].key.IsEmpty()) Save(i, baseKey);
    }
    return;
  }
  if (!IsBar(bar) || layouts[bar].key.IsEmpty()) return;
  const ToolBarLayout& layout = layouts[bar];
  const std::wstring key = KeyOf(layout, baseKey);
  // The old key goes first. Otherwise, when a bar shrinks from 12 items to 5, the values of items
  // 5 to 11 would stay behind.
  KbaDeleteRegKeyRecursiveW(key.c_str(), 0);
  KbaSaveRegBOOLW(key.c_str(), L"bVisible", layout.visible, 0);
  KbaSaveRegIntW(key.c_str(), L"version", kStoredVersion, 0);
  KbaSaveRegIntW(key.c_str(), L"count", static_cast<int>(layout.items.size()), 0);
  for (size_t i = 0; i < layout.items.size(); ++i) {
    const SExtToolBarEntry& item = layout.items[i];
    const int n = static_cast<int>(i);
    // The reverse of the conversion in Load; the two must stay a pair, or saved bars would come
    // back with other commands.
    KbaSaveRegIntW(key.c_str(), ItemName(n, L"_id").c_str(), item.id == 0 ? 0 : HelpTopicFromCommand(item.id), 0);
    KbaSaveRegIntW(key.c_str(), ItemName(n, L"_type").c_str(), item.kind, 0);
  }
}

// The items are taken as given: neighbouring separators are not merged, and nothing is written to
// the registry.
void CToolBarLayouts::SetLayout(int bar, const std::vector<SExtToolBarEntry>& items) {
  if (!IsBar(bar)) return;
  layouts[bar].items = items;
  TellWindows(bar, false);
}

void CToolBarLayouts::SetVisible(int bar, BOOL visible) {
  if (!IsBar(bar)) return;
  layouts[bar].visible = visible;
  TellWindows(bar, true);
}

// bar must already be in range, as it indexes layouts unchecked; both callers test it first.
void CToolBarLayouts::TellWindows(int bar, bool visibility) const {
  const BOOL visible = layouts[bar].visible;
  const auto tell = [bar, visibility, visible](CToolBarLayoutsClient& client) {
    if (visibility) {
      client.ShowToolBar(bar, visible);
    } else {
      client.RefreshToolBar(bar, 0, 0);
    }
  };
  // The first two bars belong to the Manager and are shown by the module tab set, which is not
  // looked up through the coordinator.
  if (bar == 0 || bar == 1) {
    if (moduleTabSet) tell(*moduleTabSet);
    return;
  }
  CKluCoordinator* coordinator = GetCoordinator();
  if (!coordinator) return;
  if (CKluCoordinator::WindowList* windows = WindowsOfBar(*coordinator, bar, visibility)) TellClients(*windows, tell);
}

// The bar number is passed on unchecked, since -1 has a meaning for the clients. Unlike
// TellWindows, this doesn't pick windows by bar; each client gets the number and must decide
// whether it concerns it.
void CToolBarLayouts::Refresh(int bar, int argument1, int argument2) const {
  const auto refresh = [=](CToolBarLayoutsClient& client) { client.RefreshToolBar(bar, argument1, argument2); };
  if (moduleTabSet) refresh(*moduleTabSet);
  CKluCoordinator* coordinator = GetCoordinator();
  if (!coordinator) return;
  TellClients(coordinator->Browsers(), refresh);
  TellClients(coordinator->Editors(), refresh);
  TellClients(coordinator->Viewers(), refresh);
}

BOOL CToolBarLayouts::IsVisible(int bar) const { return IsBar(bar) && layouts[bar].visible; }

// Points at the live record, so later changes show through it; null for a number out of range.
const ToolBarLayout* CToolBarLayouts::GetLayout(int bar) const { return IsBar(bar) ? &layouts[bar] : nullptr; }

const SExtToolBarEntry* CToolBarLayouts::GetAvailableCommands(int bar) const {
  if (!IsBar(bar) || !kBars[bar].customisable) return nullptr;
  return AvailableList(kBars[bar].available).data();
}

// Names are not unique: bars 0, 3 and 6 share one string, and so do bars 1 and 5. Bars without a
// name id give an empty string.
CString CToolBarLayouts::GetBarName(int bar) const {
  CString name;
  if (IsBar(bar) && kBars[bar].nameId) name.LoadStringW(AfxGetResourceHandle(), kBars[bar].nameId);
  return name;
}

void CToolBarLayouts::ApplyTo(CExtToolBarCtrl* toolBar) const {
  // The control carries its own bar number; one that is out of range leaves the control as it is.
  if (toolBar && IsBar(toolBar->nLayoutIndex)) toolBar->LoadLayout(layouts[toolBar->nLayoutIndex].items);
}

// The control must not be null. Fitting comes second so that it works on the items just loaded.
void CToolBarLayouts::RefitBar(CExtToolBarCtrl* toolBar) const {
  ApplyTo(toolBar);
  toolBar->FitStretchItem();
}
