// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/simple_browser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <limits>

#include "kba/registry.h"
#include "klu/utils/system_info.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kControlId = 0xE900;
constexpr UINT_PTR kSizeTimer = 1;
// How long a call that reads the page waits for the engine's answer, and how long a written
// or emptied page may take to load, inside the message loop.
constexpr DWORD kScriptWait = 5000;
constexpr DWORD kLoadWait = 10000;
constexpr DWORD kBusyWait = 1000;
constexpr UINT kWriteQueueMessage = 0x8002;
constexpr UINT kHostObjectCallMessage = 0x8003;  // a queued call of the host object is due
constexpr wchar_t kStoredTextsKey[] = L"Dialogs\\HtmlDialogs";
constexpr size_t kMaxIdLength = 127;
constexpr char kBridgeName[] = "KLUTest";

using kp::ui::JsonString;
using kp::ui::ScriptAnswer;

// The end of the text is tested before each comparison, so a text shorter than the prefix answers
// false without being read past its terminator.
bool StartsWithNoCase(const wchar_t* text, std::wstring_view prefix) {
  for (const wchar_t c : prefix) {
    if (!*text || towlower(*text) != towlower(c)) return false;
    ++text;
  }
  return true;
}

// An absolute file path as a file address; other texts unchanged.
std::wstring AddressOf(const wchar_t* url) {
  if (url[0] != L'/') return url;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::wstring address = L"file://";
  for (const unsigned char c : kp::WideToUtf8(url)) {
    if (isalnum(c) || std::strchr("/-._~", c)) {
      address += static_cast<wchar_t>(c);
    } else {
      address += L'%';
      address += static_cast<wchar_t>(kHex[c >> 4]);
      address += static_cast<wchar_t>(kHex[c & 15]);
    }
  }
  return address;
}

// The element id of a stored-text link: the keyword, a slash, then the id up to the next slash.
std::wstring StoredTextId(const wchar_t* text, std::wstring_view keyword) {
  // The slash must follow the keyword at once. Indexing at the keyword's length stays inside the
  // text because the prefix test has already matched that many characters.
  if (!text || !StartsWithNoCase(text, keyword) || text[keyword.size()] != L'/') return {};
  std::wstring id(text + keyword.size() + 1);
  // Without a further slash, find answers npos and the minimum becomes the length limit;
  // "SavePDS/name/more" gives "name".
  id = id.substr(0, std::min(id.find(L'/'), kMaxIdLength));
  return id;
}

// Only web and mail addresses leave the suite for the desktop's opener.
bool IsExternalAddress(const wchar_t* address) {
  return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://") ||
         StartsWithNoCase(address, L"mailto:");
}

// The value a script wrapped in a one-element array; none when it answered anything else.
ScriptAnswer Unwrapped(const ScriptAnswer& answer) {
  // The array tells a value that is null from a missing one: "[null]" gives "null", while a bare
  // "null" from the script gives no answer.
  if (!answer || answer->size() < 2 || answer->front() != L'[' || answer->back() != L']') return std::nullopt;
  return answer->substr(1, answer->size() - 2);
}

// The script that walks the object path from the page's global object; `last` finishes with
// the object reached in `o`.
std::wstring PathWalk(const wchar_t* objectPath, const std::wstring& last) {
  // JsonString turns the path into a quoted script literal; a null pointer becomes the script's
  // null, which skips the walk and leaves the global object in `o`.
  const std::wstring path = objectPath ? JsonString(objectPath) : L"null";
  // For "a.b" the walk goes from window to window.a and then to its member b. A missing name ends
  // the script with null, while a member that is neither object nor function leaves `o` where it
  // was. Since `last` is placed inside the function body, it must contain its own return.
  return L"(function(){var o=window,p=" + path +
         L";if(p!==null){var s=p.split('.');for(var i=0;i<s.length;i++){var n=s[i].substring(0,127);"
         L"if(!(n in o))return null;var v=o[n];if(v!==null&&(typeof v==='object'||typeof v==='function'))o=v;}}" +
         last + L"})()";
}

// A number of the page's object counts only when it is not whole (the page's whole numbers
// arrive as integers, which are no coordinates); one that does not count is NaN, so that the
// window takes no position from it.
double Coordinate(const std::wstring& object, const wchar_t* name) {
  constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();
  const auto text = kp::ui::JsonMemberText(object, name);
  if (!text || text->find_first_of(L".eE") == std::wstring::npos) return kNoCoordinate;
  wchar_t* end = nullptr;
  const double value = std::wcstod(text->c_str(), &end);
  // The whole text must be a number: "52.5" gives 52.5, while characters left over after the
  // number give NaN.
  return end && *end == 0 ? value : kNoCoordinate;
}

}  // namespace

BOOL IsIEVersionAtLeast(int major, int minor) {
  constexpr int kMajor = 7, kMinor = 0;
  // The version is fixed at 7.0, so a question for 6.5 or 7.0 is answered with true and one for
  // 7.1 with false.
  return kMajor > major || (kMajor == major && kMinor >= minor);
}

// The stored preference asks for the old write method, so it is negated here; its default of FALSE
// leaves the new method allowed. The page itself does not exist until Create.
SimpleBrowser::SimpleBrowser(int flags)
    : m_nFlags(flags),
      m_bNewIE(IsIEVersionAtLeast(7, 0)),
      m_bNewWriteAllowed(!KbaLoadRegBOOLW(L"Preferences", L"HtmlBrowserUseOldWriteMethod", FALSE, 0)) {}

// The page was handed m_events, so it is released here, before the members of this object are
// destroyed.
SimpleBrowser::~SimpleBrowser() { m_pBrowser.reset(); }

BOOL SimpleBrowser::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A browser already made keeps its window and its page.
  if (m_hWnd) return FALSE;
  m_pBrowser.reset();
  // The page's control stands in its dialog's tab order: Tab moves into the page and on.
  if (!CWnd::CreateEx(WS_EX_CONTROLPARENT, nullptr, nullptr, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!m_wndBrowser.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, client, this, kControlId)) return FALSE;
  kp::ui::WebPageOptions options;
  options.border = !(m_nFlags & SBF_NOBORDER);
  options.scroll_bars = !(m_nFlags & SBF_NOSCROLL);
  options.context_menu = (m_nFlags & SBF_CONTEXTMENU) != 0;
  options.trusted = (m_nFlags & SBF_TRUSTED) != 0;
  options.hide_script_errors = (m_nFlags & SBF_SCRIPTERRORS) != 0;
  // The page receives its options at creation, so the local folder has to be set before Create is
  // called.
  options.local_folder = m_localFolder;
  options.drawn_out_of_sight = (m_nFlags & SBF_OFFSCREEN) != 0;
  m_pBrowser = kp::ui::CreateWebPage(m_wndBrowser.GetSafeHwnd(), m_events, options);
  if (!m_pBrowser) {
    m_wndBrowser.DestroyWindow();
    return FALSE;
  }
  // Loading the blank page and waiting for it gives the new page a document, which GetDocument and
  // the calls built on it need.
  Clear();
  return TRUE;
}

void SimpleBrowser::CreateInPlaceOf(CWnd* dialog, UINT id) {
  const HWND child = ::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(id));
  if (!child) return;
  // GetWindowRect gives screen coordinates, while a child window is placed in its parent's client
  // coordinates, hence the mapping.
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
  ::DestroyWindow(child);
  // The placeholder is already destroyed at this point, so its id belongs to the browser alone.
  Create(WS_CHILD | WS_VISIBLE, rect, dialog, id);
}

void SimpleBrowser::Navigate(const wchar_t* url) {
  if (!m_pBrowser || !url || !*url) return;
  m_pBrowser->Navigate(AddressOf(url));
}

void SimpleBrowser::NavigateBlank() {
  if (m_pBrowser) Navigate(L"about:blank");
}

// The wait ends when a further document completes, when the page is released, or when the time is
// up. The last test makes a page released during the message loop count as a failure.
bool SimpleBrowser::WaitForDocument(unsigned documents_before) {
  return kp::ui::WaitWithMessages([&] { return !m_pBrowser || m_documents > documents_before; }, kLoadWait) &&
         m_pBrowser;
}

void SimpleBrowser::Clear() {
  if (!m_pBrowser) return;
  // The count is read before the navigation starts, so a document that completes at once is still
  // seen: with 3 here, the wait ends when the count reaches 4.
  const unsigned before = m_documents;
  NavigateBlank();
  WaitForDocument(before);
}

kp::ui::WebPage* SimpleBrowser::GetDocument() const {
  // The result is null both without a page and while the page has no document yet; the script and
  // write calls use it as their test for being able to run. The page stays owned by m_pBrowser.
  return m_pBrowser && m_pBrowser->HasDocument() ? m_pBrowser.get() : nullptr;
}

// The answer is the script's result as JSON text, so callers compare it with "true" or parse it.
// No answer means no document, a failure, or the wait running out.
ScriptAnswer SimpleBrowser::RunScript(const std::wstring& script) {
  if (!GetDocument()) return std::nullopt;
  return kp::ui::RunScriptAndWait(*m_pBrowser, script, kScriptWait);
}

// A missing element is no error: the result is S_OK with an empty Element, so callers must also
// ask IsNull.
HRESULT SimpleBrowser::GetElementById(const wchar_t* id, Element* element) {
  if (!element) return E_INVALIDARG;
  *element = Element();
  if (!id || !*id) return E_INVALIDARG;
  if (!GetDocument()) return E_NOINTERFACE;
  const ScriptAnswer answer = RunScript(L"document.getElementById(" + JsonString(id) + L")!==null");
  if (!answer) return E_FAIL;
  if (*answer == L"true") {
    // An Element holds the browser and the id, not the page's object. Each use looks the id up
    // again, so it can find nothing, or a different element, once the page has changed. The
    // browser must outlive it.
    element->m_browser = this;
    element->m_id = id;
  }
  return S_OK;
}

HRESULT SimpleBrowser::Element::GetInnerText(std::wstring* text) const {
  if (!text) return E_INVALIDARG;
  text->clear();
  if (!m_browser) return E_UNEXPECTED;
  const ScriptAnswer answer = m_browser->RunScript(L"(function(){var e=document.getElementById(" + JsonString(m_id) +
                                                   L");return e?e.innerText:null})()");
  if (!answer) return E_FAIL;
  const auto value = kp::ui::ParseJsonString(*answer);
  // The script answers null when the element has gone, and null is no JSON string. S_FALSE still
  // passes SUCCEEDED, so a caller that needs the text must compare with S_OK.
  if (!value) return S_FALSE;
  *text = *value;
  return S_OK;
}

HRESULT SimpleBrowser::Element::SetInnerText(const wchar_t* text) const {
  if (!m_browser || !text) return E_UNEXPECTED;
  const ScriptAnswer answer = m_browser->RunScript(L"(function(){var e=document.getElementById(" + JsonString(m_id) +
                                                   L");if(!e)return false;e.innerText=" + JsonString(text) +
                                                   L";return true})()");
  return answer && *answer == L"true" ? S_OK : E_FAIL;
}

std::wstring SimpleBrowser::GetLocationName() const { return m_pBrowser ? m_pBrowser->Title() : std::wstring(); }

std::wstring SimpleBrowser::GetLocationURL() const { return m_pBrowser ? m_pBrowser->Url() : std::wstring(); }

BOOL SimpleBrowser::PreTranslateMessage(MSG* msg) {
  // TRUE means that the message was already processed as dialog keyboard input, such as Tab, and
  // must not be dispatched again.
  if (m_hWnd && ::IsDialogMessageW(m_hWnd, msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

// ---- HTML writing ----

void SimpleBrowser::SetHtmlBaseFolder(const std::wstring& folder) {
  if (folder.empty() || folder[0] != L'/') return;
  kp::ui::TrustContentFolder(folder);
  m_strHtmlBase = AddressOf((folder.back() == L'/' ? folder : folder + L'/').c_str());
}

HRESULT SimpleBrowser::WriteHtml(const wchar_t* html) {
  if (!GetDocument()) return E_UNEXPECTED;
  if (IsWinXPOrLater() && m_bNewIE && m_bNewWriteAllowed) {
    const HRESULT written = WriteHtmlNew(html);
    // A failure of the new method, including a load that does not complete in time, falls through
    // to writing by script.
    if (SUCCEEDED(written)) return written;
  }
  return WriteHtmlOld(html);
}

HRESULT SimpleBrowser::WriteHtmlNew(const wchar_t* html) {
  if (!html) return E_INVALIDARG;
  // Write messages already queued for this thread's windows are dispatched before the page is
  // replaced.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, kWriteQueueMessage, kWriteQueueMessage, PM_REMOVE)) ::DispatchMessageW(&msg);
  // The handlers just dispatched can change the page, so the document is tested again.
  if (!GetDocument()) return E_UNEXPECTED;
  // The page's address names the resource module, so that its relative links resolve there,
  // unless the owner named a folder of its own.
  std::wstring base = m_strHtmlBase;
  if (base.empty()) {
    wchar_t module[MAX_PATH] = {};
    if (!::GetModuleFileNameW(AfxGetResourceHandle(), module, MAX_PATH)) return E_FAIL;
    const wchar_t* const slash = std::wcsrchr(module, L'/');
    if (!slash || !slash[1]) return E_FAIL;
    base = std::wstring(L"res://") + (slash + 1) + L"/empty.htm";
  }
  const unsigned before = m_documents;
  m_pBrowser->LoadHtml(kp::WideToUtf8(html), base);
  return WaitForDocument(before) ? S_OK : E_FAIL;
}

HRESULT SimpleBrowser::RunDocumentScript(const std::wstring& script) {
  if (!m_pBrowser) return E_INVALIDARG;
  if (!GetDocument()) return E_UNEXPECTED;
  // The closing "return true" is reached when the statements ran to their end; a script that
  // throws does not answer "true" and so gives E_FAIL.
  const ScriptAnswer answer = RunScript(L"(function(){" + script + L";return true})()");
  return answer && *answer == L"true" ? S_OK : E_FAIL;
}

HRESULT SimpleBrowser::OpenDocument() { return RunDocumentScript(L"document.open('text/html')"); }

HRESULT SimpleBrowser::WriteDocument(const wchar_t* html) {
  if (!m_pBrowser || !html) return E_INVALIDARG;
  // As a JSON string the HTML is a single script literal, so quotes and line breaks in it do not
  // end the statement.
  return RunDocumentScript(L"document.write(" + JsonString(html) + L")");
}

HRESULT SimpleBrowser::CloseDocument() { return RunDocumentScript(L"document.close()"); }

HRESULT SimpleBrowser::WriteHtmlOld(const wchar_t* html) {
  if (!html) return E_INVALIDARG;
  const HRESULT opened = OpenDocument();
  if (FAILED(opened)) return opened;
  const HRESULT written = WriteDocument(html);
  // The document is closed even when the write failed, so that it does not stay open; the caller
  // gets the write's result, not that of the close.
  CloseDocument();
  return written;
}

void SimpleBrowser::BlankPage(BOOL wait) {
  if (!m_pBrowser) return;
  // An existing document is replaced by empty HTML; without one there is nothing to write into, so
  // the blank address is loaded instead.
  if (GetDocument()) {
    WriteHtml(L"");
  } else {
    Clear();
  }
  if (!wait) return;
  // The page can be released while messages run, so the pointer is tested on each pass before the
  // page is asked.
  kp::ui::WaitWithMessages([&] { return !m_pBrowser || !m_pBrowser->Busy(); }, kBusyWait);
}

// ---- Events and notifications ----

LRESULT SimpleBrowser::Notify(UINT code, Notification& record) {
  const HWND parent = ::GetParent(m_hWnd);
  // Without a parent the answer is 0, which the handlers treat as "not handled".
  if (!parent) return 0;
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
  record.hdr.code = code;
  // The parent gets the address of the whole record as its NMHDR pointer, so hdr has to come first
  // in it. The call returns after the parent has handled it; the strings the record points to
  // belong to the sender, so a parent that keeps them must copy them.
  return ::SendMessageW(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

bool SimpleBrowser::PageEvents::BeforeNavigate(const std::wstring& url, const std::wstring& frame, bool top_level,
                                               const std::vector<BYTE>& post_data, const std::wstring& headers) {
  // Unless frame reports are switched on, a navigation inside a frame goes ahead without a
  // notification and without the menu and action link handling.
  if (!top_level && !m_browser.m_bReportFrameNavigations) return false;
  // Empty frame, data and header values become null pointers, so the parent sees an absent value
  // as null.
  return m_browser.OnBeforeNavigate2(url.c_str(), frame.empty() ? nullptr : frame.c_str(),
                                     post_data.empty() ? nullptr : post_data.data(), static_cast<int>(post_data.size()),
                                     headers.empty() ? nullptr : headers.c_str()) != FALSE;
}

bool SimpleBrowser::PageEvents::NewWindow() { return m_browser.OnNewWindow2() != FALSE; }

void SimpleBrowser::PageEvents::NavigateComplete(const std::wstring& url) { m_browser.OnNavigateComplete2(url.c_str()); }

void SimpleBrowser::PageEvents::DocumentComplete(const std::wstring& url) {
  // The count rises before the handler runs, so a load started by the handler waits for a later
  // document and not for this one.
  ++m_browser.m_documents;
  m_browser.OnDocumentComplete(url.c_str());
}

bool SimpleBrowser::PageEvents::NavigateError(const std::wstring& url, const std::wstring& frame, int status) {
  return m_browser.OnNavigateError(url.c_str(), frame.empty() ? nullptr : frame.c_str(), status) != FALSE;
}

void SimpleBrowser::PageEvents::DownloadBegin() { m_browser.OnDownloadBegin(); }
void SimpleBrowser::PageEvents::DownloadComplete() { m_browser.OnDownloadComplete(); }
void SimpleBrowser::PageEvents::ProgressChange(int progress, int progress_max) {
  m_browser.OnProgressChange(progress, progress_max);
}
void SimpleBrowser::PageEvents::StatusTextChange(const std::wstring& text) { m_browser.OnStatusTextChange(text.c_str()); }
void SimpleBrowser::PageEvents::TitleChange(const std::wstring& text) { m_browser.OnTitleChange(text.c_str()); }
void SimpleBrowser::PageEvents::BridgeCall(const std::vector<std::wstring>& arguments) {
  m_browser.OnBridgeCall(arguments);
}

BOOL SimpleBrowser::OnBeforeNavigate2(const wchar_t* url, const wchar_t* frame, const BYTE* postData,
                                      int postDataSize, const wchar_t* headers) {
  // Without a parent the navigation goes ahead, and menu and action links are not interpreted
  // either.
  if (!::GetParent(m_hWnd)) return FALSE;
  Notification record{};
  record.url = url;
  record.frame = frame;
  record.postData = postData;
  record.postDataSize = postDataSize;
  record.headers = headers;
  // The parent decides first: a nonzero answer cancels the navigation, and links of the page's own
  // protocols are looked at after a zero answer.
  if (Notify(BeforeNavigate2, record)) return TRUE;
  return ApplyLinkProtocol(url);
}

BOOL SimpleBrowser::OnNewWindow2() { return (m_nFlags & SBF_NONEWWINDOWS) ? TRUE : FALSE; }

void SimpleBrowser::OnDocumentComplete(const wchar_t* url) {
  // The links are rewritten before the parent hears of the document, so its handler finds the page
  // with the new links in place.
  RewriteNewWindowLinks();
  Notification record{};
  record.url = url;
  Notify(DocumentComplete, record);
}

void SimpleBrowser::OnDownloadBegin() {
  Notification record{};
  Notify(DownloadBegin, record);
}

void SimpleBrowser::OnProgressChange(int progress, int progressMax) {
  Notification record{};
  record.progress = progress;
  record.progressMax = progressMax;
  Notify(ProgressChange, record);
}

void SimpleBrowser::OnDownloadComplete() {
  Notification record{};
  Notify(DownloadComplete, record);
}

BOOL SimpleBrowser::OnNavigateError(const wchar_t* url, const wchar_t* frame, int statusCode) {
  Notification record{};
  record.url = url;
  record.frame = frame;
  record.statusCode = statusCode;
  return Notify(NavigateError, record) ? TRUE : FALSE;
}

void SimpleBrowser::OnNavigateComplete2(const wchar_t* url) {
  Notification record{};
  record.url = url;
  Notify(NavigateComplete2, record);
}

void SimpleBrowser::OnStatusTextChange(const wchar_t* text) {
  Notification record{};
  record.text = text;
  Notify(StatusTextChange, record);
}

void SimpleBrowser::OnTitleChange(const wchar_t* text) {
  Notification record{};
  record.text = text;
  Notify(TitleChange, record);
}

// ---- Links of the pages ----

BOOL SimpleBrowser::ApplyLinkProtocol(const wchar_t* url) {
  if (!url) return FALSE;
  // "about:blank" has eleven characters, so index 11 holds the terminator when the address is
  // exactly that.
  if (StartsWithNoCase(url, L"about:blank") && !url[11]) return FALSE;
  constexpr std::wstring_view kMenu = L"menu://", kAction = L"action://";
  if (StartsWithNoCase(url, kMenu)) {
    const wchar_t* const rest = url + kMenu.size();
    if (!*rest) return FALSE;
    Notification record{};
    record.command = static_cast<int>(std::wcstol(rest, nullptr, 10));
    if (!iswdigit(*rest)) record.command = 0;
    return Notify(MenuCommand, record) ? TRUE : FALSE;
  }
  if (!StartsWithNoCase(url, kAction)) return FALSE;
  const wchar_t* const rest = url + kAction.size();
  if (!*rest) return FALSE;
  // The three built-in actions are tested before the parent is asked. They answer TRUE even when
  // their helper did nothing, so the page does not navigate to the action address.
  if (StartsWithNoCase(rest, L"NavigateExternal")) {
    NavigateExternal(rest);
    return TRUE;
  }
  if (StartsWithNoCase(rest, L"SavePDS")) {
    SaveElementText(rest);
    return TRUE;
  }
  if (StartsWithNoCase(rest, L"LoadPDS")) {
    LoadElementText(rest);
    return TRUE;
  }
  Notification record{};
  record.action = rest;
  return Notify(Action, record) ? TRUE : FALSE;
}

void SimpleBrowser::NavigateExternal(const wchar_t* text) {
  constexpr std::wstring_view kKeyword = L"NavigateExternal/";
  if (!text || !StartsWithNoCase(text, kKeyword) || !text[kKeyword.size()]) return;
  const wchar_t* const address = text + kKeyword.size();
  if (!IsExternalAddress(address)) {
    std::fprintf(stderr, "web page: refused to open %s\n", kp::WideToUtf8(address).c_str());
    return;
  }
  ::ShellExecuteW(m_hWnd, L"open", address, nullptr, nullptr, SW_SHOW);
}

void SimpleBrowser::SaveElementText(const wchar_t* text) {
  const std::wstring id = StoredTextId(text, L"SavePDS");
  if (id.empty()) return;
  Element element;
  std::wstring inner;
  // GetInnerText is compared with S_OK because S_FALSE, its answer for an element that has gone,
  // would pass as a success.
  if (FAILED(GetElementById(id.c_str(), &element)) || element.IsNull() || element.GetInnerText(&inner) != S_OK) return;
  size_t first = 0;
  while (first < inner.size() && iswspace(inner[first])) ++first;
  // A text of nothing but white space is not saved, so an earlier stored value stays. Otherwise
  // leading white space is dropped and trailing white space kept.
  if (first == inner.size()) return;
  KbaSaveRegStringW(kStoredTextsKey, id.c_str(), inner.c_str() + first, 0);
}

void SimpleBrowser::LoadElementText(const wchar_t* text) {
  const std::wstring id = StoredTextId(text, L"LoadPDS");
  if (id.empty()) return;
  // The loaded string belongs to this method, which frees it at the end whether or not the element
  // was found.
  wchar_t* const stored = KbaLoadRegStringW(kStoredTextsKey, id.c_str(), nullptr, 0);
  if (!stored) return;
  Element element;
  if (SUCCEEDED(GetElementById(id.c_str(), &element)) && !element.IsNull()) element.SetInnerText(stored);
  KbaFreeLoadedStringW(stored);
}

void SimpleBrowser::RewriteNewWindowLinks() {
  RunScript(
      L"(function(){var a=document.getElementsByTagName('a');for(var i=0;i<a.length;i++){var e=a[i];"
      L"if(e.getAttribute('target')==='_blank'){var h=e.href;e.target='_self';"
      L"e.href='action://NavigateExternal/'+h;}}return true})()");
}

// ---- Script bridge ----

ScriptAnswer SimpleBrowser::CallScript(const wchar_t* objectPath, const wchar_t* function,
                                       const std::vector<std::wstring>& arguments) {
  if (!function || !*function) return std::nullopt;
  std::wstring list;
  // Arguments go into the script as they stand, so each must already be a script literal, with
  // strings quoted by the caller: 1 and "a" give the list 1,"a".
  for (const std::wstring& argument : arguments) list += (list.empty() ? L"" : L",") + argument;
  const std::wstring name = JsonString(function);
  // apply passes the object reached as `this`, so a method sees its own object. The result is
  // wrapped in an array so that Unwrapped can tell a null result from a missing function.
  return Unwrapped(RunScript(PathWalk(objectPath, L"if(!(" + name + L" in o))return null;return [o[" + name +
                                                      L"].apply(o,[" + list + L"])];")));
}

ScriptAnswer SimpleBrowser::GetScriptValue(const wchar_t* objectPath, const wchar_t* name) {
  if (!name || !*name) return std::nullopt;
  const std::wstring key = JsonString(name);
  return Unwrapped(RunScript(PathWalk(objectPath, L"if(!(" + key + L" in o))return null;return [o[" + key + L"]];")));
}

BOOL SimpleBrowser::ExposeHostObject(HWND window, const wchar_t* remoteOrigin) {
  if (!GetDocument()) return FALSE;
  const std::wstring name = kp::Utf8ToWide(kBridgeName);
  // With an origin the bridge is exposed to that origin, with a null pointer it is exposed without
  // naming one. The window is remembered after success, so a failed call leaves an earlier
  // receiver in place.
  if (!(remoteOrigin ? m_pBrowser->ExposeBridgeToOrigin(name, remoteOrigin) : m_pBrowser->ExposeBridge(name))) {
    return FALSE;
  }
  m_hostObjectWindow = window;
  m_hostObjectExposed = true;
  return TRUE;
}

// The engine answers no script while its call into the host has not returned, so a window that
// called the page's scripts from inside that call would wait for each answer in vain: the call is
// queued and sent to the window from this window's own message, after the engine's call.
void SimpleBrowser::OnBridgeCall(const std::vector<std::wstring>& arguments) {
  if (!m_hostObjectExposed || arguments.size() != 1 || !m_hostObjectWindow) return;
  // The posted message carries no data. Each queued argument has one message of its own, and each
  // message takes one argument from the front, so calls keep their order.
  m_hostObjectCalls.push_back(arguments.front());
  ::PostMessageW(m_hWnd, kHostObjectCallMessage, 0, 0);
}

void SimpleBrowser::SendHostObjectCall() {
  if (m_hostObjectCalls.empty()) return;
  const std::wstring argument = std::move(m_hostObjectCalls.front());
  // The entry leaves the queue before the window is called, since that call can run messages and
  // come back into this method.
  m_hostObjectCalls.pop_front();
  // The exposure can end between posting and delivery; the call is then dropped after being taken
  // from the queue.
  if (!m_hostObjectExposed || !m_hostObjectWindow) return;
  // The receiver tells the two forms apart by lParam: 0xFF comes with a text in wParam, 0 with two
  // numbers. Both pointers refer to local data and are valid during the call alone.
  if (const auto text = kp::ui::ParseJsonString(argument)) {
    ::SendMessageW(m_hostObjectWindow, kHostObjectMessage, reinterpret_cast<WPARAM>(text->c_str()), 0xFF);
    return;
  }
  if (argument.empty() || argument.front() != L'{') return;
  // The array holds latNum first and lonNum second. From {"latNum":52.5,"lonNum":13} the window
  // gets 52.5 and NaN, because 13 is whole.
  const double position[2] = {Coordinate(argument, L"latNum"), Coordinate(argument, L"lonNum")};
  ::SendMessageW(m_hostObjectWindow, kHostObjectMessage, reinterpret_cast<WPARAM>(position), 0);
}

// ---- Window ----

void SimpleBrowser::SizeControl() {
  // A size message can arrive while CreateEx is still making this window, before the control
  // exists.
  if (!m_wndBrowser.GetSafeHwnd()) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetWindowPos(m_wndBrowser.GetSafeHwnd(), nullptr, 0, 0, std::abs(client.right - client.left),
                 std::abs(client.bottom - client.top), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

LRESULT SimpleBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (!m_wndBrowser.GetSafeHwnd()) return result;
      // Under Wow64 the control is resized by a timer. Setting a timer with the same id again
      // restarts it, so a quick run of size messages ends in one resize.
      if (IsWow64()) {
        ::SetTimer(m_hWnd, kSizeTimer, 10, nullptr);
      } else {
        SizeControl();
      }
      return result;
    }
    case WM_TIMER:
      if (wParam != kSizeTimer) return 0;
      // The timer repeats until it is killed, so it is stopped after this one resize.
      SizeControl();
      ::KillTimer(m_hWnd, kSizeTimer);
      return 0;
    case kHostObjectCallMessage:
      SendHostObjectCall();
      return 0;
    case WM_DESTROY:
      // Blanking comes before the base class handles the message, while the window and the page
      // still exist; the page is released later, in PostNcDestroy.
      if (m_nFlags & SBF_BLANKONDESTROY) BlankPage(TRUE);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void SimpleBrowser::PostNcDestroy() {
  // Releasing the page here ends the waits that test m_pBrowser, and clearing the flag below makes
  // host object calls still in the queue go undelivered.
  m_pBrowser.reset();
  m_hostObjectExposed = false;
  CWnd::PostNcDestroy();
}
