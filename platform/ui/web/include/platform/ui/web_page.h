// SPDX-License-Identifier: GPL-3.0-or-later
// Web pages in child windows. A host that can show pages backs a child window of the window
// layer with a page of its web engine; the layer's code drives the page through WebPage and
// hears about it through WebPageEvents, both on the thread that owns the window. The engine
// answers through the event loop: the calls that wait for an answer wait inside the message
// loop, up to a deadline.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

// The private address schemes of the suite's own content. Pages under them, and files the
// suite wrote itself, are trusted; every other page is remote and gets no bridge to the
// window's owner, no in-memory images and no local files.
inline constexpr char kResourceScheme[] = "res";      // pages and pictures of the resource modules
inline constexpr char kMemoryImageScheme[] = "memimg"; // pictures made in memory
inline constexpr char kActionScheme[] = "action";      // links that ask the window's owner to act
inline constexpr char kMenuScheme[] = "menu";          // links that give the owner a command

// How the page looks and what it may do.
struct WebPageOptions {
  bool border = true;
  bool scroll_bars = true;
  bool context_menu = false;
  bool trusted = false;       // the suite's own pages may run scripts, read across domains, paste
  bool hide_script_errors = false;
  // A plain page of the files under this folder (an absolute path; empty: none): it shows them
  // and runs their scripts, and gets none of the suite's content, no bridge and no stored data.
  std::wstring local_folder;
  // The page goes on drawing while its window lies out of sight (for a picture of it).
  bool drawn_out_of_sight = false;
};

// A picture of what a page shows: pixels 0xAARRGGBB, rows from the top.
struct PagePicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// What the page tells its window, on the window's thread. The answers of BeforeNavigate,
// NavigateError and NewWindow cancel when true.
class WebPageEvents {
 public:
  virtual ~WebPageEvents() = default;
  virtual bool BeforeNavigate(const std::wstring& url, const std::wstring& frame, bool top_level,
                              const std::vector<BYTE>& post_data, const std::wstring& headers) = 0;
  virtual bool NewWindow() = 0;
  virtual void NavigateComplete(const std::wstring& url) = 0;
  virtual void DocumentComplete(const std::wstring& url) = 0;
  virtual bool NavigateError(const std::wstring& url, const std::wstring& frame, int status) = 0;
  virtual void DownloadBegin() = 0;
  virtual void DownloadComplete() = 0;
  virtual void ProgressChange(int progress, int progress_max) = 0;
  virtual void StatusTextChange(const std::wstring& text) = 0;
  virtual void TitleChange(const std::wstring& text) = 0;
  // The page called the owner's bridge object with these arguments (each a JSON text).
  virtual void BridgeCall(const std::vector<std::wstring>& json_arguments) = 0;
};

// A script's answer: its value as a JSON text ("null" for nothing), or none when the page
// could not run it or did not answer in time.
using ScriptAnswer = std::optional<std::wstring>;

class WebPage {
 public:
  virtual ~WebPage() = default;
  // Shows the HTML text (UTF-8) as the document at the base address.
  virtual void LoadHtml(std::string_view html, const std::wstring& base) = 0;
  virtual void Navigate(const std::wstring& url) = 0;
  // Whether a document has been loaded; the address and title of the current one.
  virtual bool HasDocument() const = 0;
  virtual std::wstring Url() const = 0;
  virtual std::wstring Title() const = 0;
  virtual bool Busy() const = 0;
  // Runs a script in the page; `answer` gets the value of its last expression, once, on the
  // window's thread (never after the page is destroyed).
  virtual void RunScript(const std::wstring& script, std::function<void(ScriptAnswer)> answer) = 0;
  // Puts the owner's bridge object into the page as the global of that name (trusted pages
  // only); false when the page has no document or is remote.
  virtual bool ExposeBridge(const std::wstring& name) = 0;
  // Puts the owner's bridge object into a remote page as the global of that name, only while the
  // page stands at exactly the origin (scheme, host and port) of `origin`, an http or https
  // address. The page stays remote: it gets no other content of the suite. One name per page:
  // a second name is refused; every call is checked against the name and the page's origin at
  // the time of the call, and a load of another origin ends the grant. False when refused.
  virtual bool ExposeBridgeToOrigin(const std::wstring& /*name*/, const std::wstring& /*origin*/) { return false; }
  // Draws the document as it stands at the size of the page's window, whether the window shows
  // on the screen or not; false when it cannot be drawn.
  virtual bool Grab(PagePicture* /*picture*/) { return false; }
};

// What a host gives: a page that fills the child window's client area and follows it.
class WebPageHost {
 public:
  virtual ~WebPageHost() = default;
  virtual std::unique_ptr<WebPage> CreatePage(HWND child, WebPageEvents& events, const WebPageOptions& options) = 0;
};

// ---- Content that the program itself serves under a private scheme ----

// The engine's side of one request of such a scheme, on the host's thread.
class SchemeRequestSink {
 public:
  virtual ~SchemeRequestSink() = default;
  // The content is all there, `length` bytes: the engine reads it through the request's Read.
  virtual void ReportData(size_t length) = 0;
  // The content's type (a MIME text), told before its first bytes are handed out.
  virtual void ReportMimeType(const char* mime) = 0;
  // The request is over: S_OK once the last byte was read, else why it failed.
  virtual void ReportResult(HRESULT result) = 0;
};

// The program's side of one request, made when a page of the suite asks for an address of the
// scheme and destroyed when the engine is done with it (after Terminate).
class SchemeRequest {
 public:
  virtual ~SchemeRequest() = default;
  // S_OK once the content was reported to the sink, E_PENDING when it will be later, else the
  // failure (the page shows nothing).
  virtual HRESULT Start(const std::wstring& url, SchemeRequestSink* sink) = 0;
  // Copies up to `size` bytes and tells how many; S_FALSE once the last byte was handed out.
  virtual HRESULT Read(void* buffer, size_t size, size_t* count) = 0;
  // The engine lets go of the request (served, or the page gave it up): the sink is released.
  virtual HRESULT Terminate() = 0;
};

// Makes one request of the scheme.
using SchemeRequestMaker = std::function<std::unique_ptr<SchemeRequest>()>;
// The program serves the scheme's content (kMemoryImageScheme) with the maker's requests; an
// empty maker: it serves it no more, and the engine answers the scheme's addresses as missing.
KPLATFORM_API void SetSchemeContent(const char* scheme, SchemeRequestMaker maker);
// A request of the scheme; null while the program serves none.
KPLATFORM_API std::unique_ptr<SchemeRequest> CreateSchemeRequest(const char* scheme);

// Installs the host of pages (null: none); returns the one installed before.
KPLATFORM_API WebPageHost* SetWebPageHost(WebPageHost* host);
// A page for the child window; null when no host shows pages or the page cannot be made.
KPLATFORM_API std::unique_ptr<WebPage> CreateWebPage(HWND child, WebPageEvents& events, const WebPageOptions& options);

// Dispatches the calling thread's messages until `done` holds or `timeout_ms` has passed;
// true when `done` held. Between messages it sleeps in the message wait, never spins.
KPLATFORM_API bool WaitWithMessages(const std::function<bool()>& done, DWORD timeout_ms);
// Runs the script and waits for its answer that way; none after the deadline.
KPLATFORM_API ScriptAnswer RunScriptAndWait(WebPage& page, const std::wstring& script, DWORD timeout_ms);

// JSON text of a string, for scripts that the suite builds around outside text.
KPLATFORM_API std::wstring JsonString(std::wstring_view text);
// The string a JSON string text holds; none when the text is not one JSON string.
KPLATFORM_API std::optional<std::wstring> ParseJsonString(std::wstring_view json);

// The text of a member's value in a JSON object text (at its top level); none when the text is
// not an object or has no such member.
KPLATFORM_API std::optional<std::wstring> JsonMemberText(std::wstring_view json_object, std::wstring_view name);

// Whether an address belongs to the suite's own content: "about:blank", one of its private
// schemes, or a file under a folder the suite writes its own pages into.
KPLATFORM_API bool IsOwnContent(std::wstring_view url);
// Adds a folder whose files count as the suite's own pages (an absolute path).
KPLATFORM_API void TrustContentFolder(const std::wstring& folder);

}  // namespace kp::ui
