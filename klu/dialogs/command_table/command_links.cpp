// SPDX-License-Identifier: GPL-3.0-or-later
// "menu://" links and the help topics of dialogs.
#include <cwchar>
#include <cwctype>

#include "klu/browser/command_numbers.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/shell_open_url.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kMenuScheme[] = L"menu://";

bool StartsWithMenuScheme(const wchar_t* link) {
  for (size_t index = 0; kMenuScheme[index]; ++index) {
    if (std::towlower(static_cast<wint_t>(link[index])) != static_cast<wint_t>(kMenuScheme[index])) return false;
  }
  return true;
}

struct DialogRange {
  int first, last;  // dialog templates
  int command;      // 0: each template names itself
};

// Dialog templates and the commands whose help topics they show. The pages of the
// preferences sheet have topics of their own, numbered like commands.
constexpr DialogRange kDialogHelp[] = {
    {3000, 3000, 10517}, {3001, 3001, 10011}, {3002, 3002, 10010}, {3003, 3009, 10066},
    {3309, 3318, 0},     {3327, 3340, 0},     {3378, 3387, 10028},
};

}  // namespace

bool OpenLinkUrl(HWND window, const wchar_t* link) {
  if (!link || !*link) return false;
  if (!StartsWithMenuScheme(link)) return ShellOpenUrl(link, SW_SHOWNORMAL) > 32;
  if (!window) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd()) return false;
    window = main->GetSafeHwnd();
  }
  const wchar_t* name = link + std::wcslen(kMenuScheme);
  if (!*name) return false;
  const int command = CommandFromName(name);
  if (command == 0) return false;
  SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
  return true;
}

int GetHelpCommandForDialog(int dialog) {
  for (const DialogRange& range : kDialogHelp) {
    if (dialog >= range.first && dialog <= range.last) return range.command ? range.command : dialog;
  }
  return 0;
}

int HelpTopicFromId(int id) {
  const int command = GetHelpCommandForDialog(id);
  return HelpTopicFromCommand(command != 0 ? command : id);
}
