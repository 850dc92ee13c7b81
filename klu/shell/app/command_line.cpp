// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/command_line.h"

#include <unistd.h>

#include <climits>
#include <cwctype>
#include <optional>
#include <string_view>

#include "kba/registry.h"
#include "klu/shell/updater_start.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The argument of a switch the token is: empty when the token equals the switch, the text after
// the colon when it continues the switch with one. Nothing when the token is not that switch. A
// switch that ends with a colon itself takes whatever follows it.
std::optional<std::wstring> SwitchArgument(std::wstring_view token, std::wstring_view name) {
  if (token.size() < name.size() || !kp::EqualsNoCase(token.substr(0, name.size()), name)) return std::nullopt;
  const std::wstring_view rest = token.substr(name.size());
  if (name.back() == L':') return std::wstring(rest);
  if (rest.empty()) return std::wstring();
  if (rest.front() == L':') return std::wstring(rest.substr(1));
  return std::nullopt;
}

std::wstring NormalizedPath(std::wstring path) {
  NormalizeCommandLinePath(path);
  return path;
}

void SetNotices(KluStartFields& fields, BOOL updateCheck) {
  fields.m_bNoticeUpdateCheck = updateCheck;
  fields.m_bNoticeDatabaseDriver = FALSE;
  fields.m_bNoticeColorDepth = FALSE;
}

// A one-shot task or an acquisition: no start-up notices.
void SetTaskMode(KluStartFields& fields, int mode) {
  fields.m_nStartMode = mode;
  SetNotices(fields, FALSE);
}

// The editor or the viewer on the switch's path (none when the switch came alone).
void SetOpenMode(KluStartFields& fields, int mode, const std::wstring& argument) {
  fields.m_nStartMode = mode;
  fields.m_strStartPath = NormalizedPath(argument);
  SetNotices(fields, TRUE);
}

// The window handle a decimal number gives, read as _wtoi reads it; null without digits.
HWND DecimalHandle(const std::wstring& text) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
  const bool negative = at < text.size() && text[at] == L'-';
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) ++at;
  long long value = 0;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9' && value <= INT_MAX; ++at) {
    value = value * 10 + (text[at] - L'0');
  }
  const auto number = static_cast<int>(negative ? -value : value);
  return reinterpret_cast<HWND>(static_cast<intptr_t>(number));
}

bool EditorIsShellViewer() {
  return KbaLoadRegIntW(L"Preferences\\FileTypes", L"ShellViewerType", 0, INT_MIN, INT_MAX, 0) != 0;
}

void ReadToken(const std::wstring& token, KluStartFields& fields, const CommandLineServices& services) {
  if (SwitchArgument(token, L"/cco")) {
    if (services.writeDefaultCustomPages) services.writeDefaultCustomPages();
  } else if (const auto handle = SwitchArgument(token, L"/focusreturn")) {
    fields.m_hFocusReturn = DecimalHandle(*handle);
  } else if (const auto list = SwitchArgument(token, L"/publish")) {
    SetTaskMode(fields, kStartPublish);
    if (!list->empty()) fields.m_strStartPath = NormalizedPath(*list);
  } else if (const auto site = SwitchArgument(token, L"/htmlpublish")) {
    SetTaskMode(fields, kStartHtmlPublish);
    if (!site->empty()) fields.m_strStartPath = NormalizedPath(*site);
  } else if (SwitchArgument(token, L"/anaglyph")) {
    SetTaskMode(fields, kStartAnaglyph);
  } else if (SwitchArgument(token, L"/panorama")) {
    SetTaskMode(fields, kStartPanorama);
  } else if (const auto output = SwitchArgument(token, L"/output:")) {
    fields.m_strOutputPath = NormalizedPath(*output);
  } else if (const auto location = SwitchArgument(token, L"/b")) {
    fields.m_nStartMode = kStartBrowser;
    fields.m_strStartPath = NormalizedPath(*location);
  } else if (const auto source = SwitchArgument(token, L"/a")) {
    SetTaskMode(fields, kStartAcquire);
    fields.m_strStartPath = NormalizedPath(*source);
  } else if (SwitchArgument(token, L"/StiDevice")) {
    SetTaskMode(fields, kStartAcquire);
  } else if (SwitchArgument(token, L"/StiEvent")) {
    // There is no still-image event service to name the device that raised the event.
    SetTaskMode(fields, kStartAcquire);
    fields.m_strStartPath.clear();
  } else if (const auto edited = SwitchArgument(token, L"/e")) {
    SetOpenMode(fields, kStartEditor, *edited);
  } else if (const auto viewed = SwitchArgument(token, L"/v")) {
    SetOpenMode(fields, kStartViewer, *viewed);
  } else {
    const int mode = fields.m_nStartMode != kStartNormal ? fields.m_nStartMode
                     : EditorIsShellViewer()                ? kStartEditor
                                                            : kStartViewer;
    SetOpenMode(fields, mode, token);
  }
}

}  // namespace

void ParseCommandLine(const std::vector<std::wstring>& arguments, KluStartFields& fields,
                      const CommandLineServices& services) {
  for (const std::wstring& token : arguments) ReadToken(token, fields, services);
}

void NormalizeCommandLinePath(std::wstring& path) {
  if (!path.empty() && path.front() == L'"') path.erase(0, 1);
  if (!path.empty() && path.back() == L'"') path.pop_back();
  if (path.empty() || path.front() == L'/') return;
  std::string folder(PATH_MAX, '\0');
  if (!getcwd(folder.data(), folder.size())) return;
  folder.resize(folder.find('\0'));
  path = kp::Utf8ToWide(folder) + (folder == "/" ? L"" : L"/") + path;
}

bool StartModeChecksDiskAndBrowser(int mode) { return mode >= kStartNormal && mode <= kStartEditor; }

bool StartModeStartsPluginScanner(int mode) { return mode >= kStartNormal && mode <= kStartViewer; }

bool IsOneShotTask(int mode) { return mode >= kStartPublish && mode <= kStartAnaglyph; }

int RunOneShotTask(const KluStartFields& fields, const OneShotTaskWizards& wizards) {
  StartUpdater(L"auto", nullptr);
  const wchar_t* const start = fields.m_strStartPath.empty() ? nullptr : fields.m_strStartPath.c_str();
  const wchar_t* const output = fields.m_strOutputPath.empty() ? nullptr : fields.m_strOutputPath.c_str();
  if (fields.m_nStartMode == kStartPublish && wizards.publish) wizards.publish(start, output);
  if (fields.m_nStartMode == kStartHtmlPublish && wizards.htmlPublish) wizards.htmlPublish(start);
  if (fields.m_nStartMode == kStartAnaglyph && wizards.anaglyph) wizards.anaglyph();
  if (fields.m_hFocusReturn) SetForegroundWindow(fields.m_hFocusReturn);
  return 0;
}
