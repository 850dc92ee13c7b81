// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/tasks/how_to_panel.h"

#include <iterator>

#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// A row of the task table: a heading (the text with that id) or a task (the command).
struct TaskRow {
  // Zero-based index that ties a row to kCategoryTexts and to the position of that category in the
  // header list, so all three must keep the same order.
  int category;
  int id;
  int heading;
};

constexpr TaskRow H(int category, int id) { return {category, id, 1}; }
constexpr TaskRow T(int category, int id) { return {category, id, 0}; }

// Order matters: each heading stands directly before its tasks, rows are added to the list in this
// order, and RemoveEmptyHeadings judges a heading by the row that follows it.
constexpr TaskRow kTasks[] = {
    H(0, 30937), T(0, 10008), T(0, 10011), T(0, 10007), T(0, 10006), T(0, 10012), T(0, 10369), T(0, 10010),
    T(0, 10009), T(0, 10369),
    H(1, 30941), T(1, 10029), T(1, 10030), T(1, 10466), T(1, 10467), T(1, 10406), T(1, 10407), T(1, 10376),
    T(1, 10375), T(1, 10445), T(1, 10408), T(1, 10020), T(1, 10384), T(1, 10413),
    H(1, 30938), T(1, 10425), T(1, 10410), T(1, 10389), T(1, 10379), T(1, 10444), T(1, 10402), T(1, 10398),
    T(1, 10469), T(1, 10374), T(1, 10382), T(1, 10417), T(1, 10377), T(1, 10396), T(1, 10470), T(1, 10392),
    H(1, 30942), T(1, 10395), T(1, 10411), T(1, 10380), T(1, 10404), T(1, 10435), T(1, 10370), T(1, 10401),
    T(1, 10418), T(1, 10471), T(1, 10421), T(1, 10422), T(1, 10397), T(1, 10381), T(1, 10414), T(1, 10400),
    T(1, 10385), T(1, 10446), T(1, 10442), T(1, 10399), T(1, 10403), T(1, 10443), T(1, 10368),
    H(2, 30948), T(2, 10046), T(2, 10085), T(2, 10058), T(2, 10019), T(2, 10103),
    H(2, 30946), T(2, 10055), T(2, 10409), T(2, 10024), T(2, 10424), T(2, 10013), T(2, 10047),
    H(2, 30943), T(2, 10391), T(2, 10386), T(2, 10022), T(2, 10420), T(2, 10434), T(2, 10393), T(2, 10387),
    T(2, 10412),
    H(2, 30944), T(2, 10436), T(2, 10439), T(2, 10433), T(2, 10437), T(2, 10440), T(2, 10043),
    H(3, 30940), T(3, 10068), T(3, 10015), T(3, 10051), T(3, 10072), T(3, 10070),
    H(3, 30947), T(3, 10061), T(3, 10062), T(3, 10060),
    H(4, 30950), T(4, 10100), T(4, 10102),
    H(4, 30949), T(4, 10074), T(4, 10075), T(4, 10076), T(4, 10077),
    H(4, 30951), T(4, 10052), T(4, 10050), T(4, 10094),
    H(4, 30939), T(4, 10017), T(4, 10028),
};

// The first heading of each category names it.
constexpr UINT kCategoryTexts[CHowToPanel::kCategoryCount] = {30937, 30941, 30948, 30940, 30950};

// Builds an entry for either list. The command travels in the icon field; for a heading that value
// is its text id. A heading starts expanded at level 0 and a task sits at level 1, while the
// category entries of the header list pass 0 for both command and head.
ExtListItem* NewItem(const wchar_t* text, int command, int head) {
  ExtListItem* item = NewExtListItem(text);
  item->file = new CString(text);
  item->check = 0;
  item->thumbnailWanted = 0;
  item->icon = command;
  item->head = head;
  item->expanded = head;
  item->level = head ? 0 : 1;
  return item;
}

}  // namespace

// Gathers the ids of the task rows in table order, without testing availability. Repeats are kept:
// 10369 stands twice in category 0 and so comes back twice.
std::vector<int> HowToTaskCommands() {
  std::vector<int> commands;
  for (const TaskRow& row : kTasks) {
    if (!row.heading) commands.push_back(row.id);
  }
  return commands;
}

BOOL CHowToPanel::Create(CWnd* parent, const RECT& rect, UINT id) {
  // For a child window the menu argument carries the control id, hence the cast.
  return CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

LRESULT CHowToPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The base class goes first; -1 means that creation failed, and then no child lists are
      // made.
      if (result != -1) OnCreate();
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      LayOut();
      return result;
    }
    case WM_DESTROY:
      // FillTaskList keeps m_nCategory current, so this stores the category last shown, which
      // OnCreate reads back under the same key and name.
      KbaSaveRegIntW(kSettingsKey, L"category", m_nCategory, 0);
      break;
    case WM_EXTLIST_NOTIFY:
      // The low word names the sending list and the high word the event. A change that leaves
      // nothing selected (-1) keeps the present tasks.
      if (LOWORD(wParam) == kCategoryListId && HIWORD(wParam) == kExtListCurrentChanged &&
          m_headerList.GetCurSel() != -1) {
        FillTaskList(m_headerList.GetCurSel());
      }
      return 0;
    case WM_KLU_LARGEICONS:
      m_taskList.SetLargeIcons(wParam != 0);
      return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CHowToPanel::OnCreate() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_headerList.useScheme = TRUE;
  m_headerList.Create(RECT{0, 0, client.right, kCategoryHeight}, this, kCategoryListId, FALSE);
  for (UINT id : kCategoryTexts) {
    const CString text = LoadText(id).c_str();
    m_headerList.AddItem(NewItem(text, 0, 0), FALSE, FALSE);
  }
  m_headerList.RecalcLayout();
  m_taskList.useScheme = TRUE;
  m_taskList.Create(RECT{0, kCategoryHeight, client.right, client.bottom}, this, kTaskListId, FALSE);
  const int stored = KbaLoadRegIntW(kSettingsKey, L"category", 0, 0, kCategoryCount - 1, 0);
  // The task list has to exist by now, because a change notice from this selection leads through
  // WindowProc to FillTaskList.
  m_headerList.SetCurSel(stored, TRUE, TRUE);
  // A stored category equal to the list's own start still fills the tasks.
  if (m_taskList.GetAllItemCount() == 0) FillTaskList(stored);
}

void CHowToPanel::LayOut() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Limiting the band to the client height keeps the task list's height, client.bottom - band,
  // from going negative: in a panel shorter than kCategoryHeight it becomes 0.
  const int band = client.bottom < kCategoryHeight ? client.bottom : kCategoryHeight;
  // Either list may not have a window yet when a size message arrives, so each is checked on its
  // own.
  if (::IsWindow(m_headerList.m_hWnd)) ::MoveWindow(m_headerList.m_hWnd, 0, 0, client.right, band, TRUE);
  if (::IsWindow(m_taskList.m_hWnd)) {
    ::MoveWindow(m_taskList.m_hWnd, 0, band, client.right, client.bottom - band, TRUE);
  }
}

BOOL CHowToPanel::IsTaskAvailable(int command) const {
  // Both flags of the command table's answer count: available must be set and unavailable clear.
  CommandState state;
  CCommandTable::GetCommandState(command, &state);
  return state.available && !state.unavailable;
}

void CHowToPanel::FillTaskList(int category) {
  m_nCategory = category;
  m_taskList.DeleteAllItems();
  for (const TaskRow& row : kTasks) {
    // Heading rows pass through the same availability test, with their text id in place of a
    // command.
    if (row.category != category || !IsTaskAvailable(row.id)) continue;
    if (row.heading) {
      const CString text = LoadText(static_cast<UINT>(row.id)).c_str();
      m_taskList.AddItem(NewItem(text, row.id, 1), FALSE, FALSE);
    } else {
      const wchar_t* name = CCommandTable::GetName(row.id);
      // A command without a name gets an empty text rather than a null pointer.
      m_taskList.AddItem(NewItem(name != nullptr ? name : L"", row.id, 0), FALSE, FALSE);
    }
  }
  // Runs after all rows are in, since only then is it known which headings kept no task; the
  // layout is computed on what remains.
  RemoveEmptyHeadings();
  m_taskList.RecalcLayout();
  ::InvalidateRect(m_taskList.m_hWnd, nullptr, TRUE);
}

// Deletes headings with no task below them. Going from the end keeps the indices still to visit
// valid and lets one pass clear a run of headings: with heading A, task, heading B, heading C, C
// goes as the last row, then B has become last and goes too, and A stays because a task follows
// it.
void CHowToPanel::RemoveEmptyHeadings() {
  for (int i = m_taskList.GetAllItemCount() - 1; i >= 0; --i) {
    const ExtListItem* item = m_taskList.GetAllItem(i);
    if (!item->head) continue;
    // The count is read afresh on each round because deletions shrink it; testing this first also
    // keeps the look at i + 1 within the list.
    const bool last = i == m_taskList.GetAllItemCount() - 1;
    if (last || m_taskList.GetAllItem(i + 1)->head) m_taskList.DeleteItem(i, FALSE, FALSE, FALSE);
  }
}
