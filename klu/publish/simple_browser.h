// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded web-browser window of the dialogs that show pages: an outer child window whose
// inner control window holds a page of the desktop's web engine. It turns the page's events
// into WM_NOTIFY notifications for its parent, writes HTML text into the page, gives its pages
// the action:// and menu:// links and lets its owner call into the page's script. Where the
// host shows no pages, Create fails and the dialogs go on without one.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/web_page.h"

// Whether the page engine counts as at least that version; the engine answers as 7.0.
BOOL IsIEVersionAtLeast(int major, int minor);

class SimpleBrowser : public CWnd {
 public:
  // Construction flags.
  static constexpr int SBF_NOBORDER = 0x01;
  static constexpr int SBF_TRUSTED = 0x02;
  static constexpr int SBF_CONTEXTMENU = 0x04;
  static constexpr int SBF_NONEWWINDOWS = 0x08;
  static constexpr int SBF_NOTDIALOG = 0x10;
  static constexpr int SBF_NOSCROLL = 0x20;
  static constexpr int SBF_SCRIPTERRORS = 0x40;
  static constexpr int SBF_BLANKONDESTROY = 0x80;
  // The page goes on drawing while it lies out of sight, so that it can be grabbed.
  static constexpr int SBF_OFFSCREEN = 0x100;

  // Notification codes.
  enum : UINT {
    BeforeNavigate2 = 1,
    DocumentComplete = 2,
    DownloadBegin = 3,
    ProgressChange = 4,
    DownloadComplete = 5,
    NavigateError = 6,
    NavigateComplete2 = 7,
    StatusTextChange = 8,
    TitleChange = 9,
    MenuCommand = 10,
    Action = 12,
  };

  // What every notification carries; fields its code does not name are zero or null. The
  // strings and the post data live for the duration of the call.
  struct Notification {
    NMHDR hdr;
    const wchar_t* url;
    const wchar_t* frame;
    const BYTE* postData;
    int postDataSize;
    const wchar_t* headers;
    int progress;
    int progressMax;
    const wchar_t* text;
    int statusCode;
    int command;
    const wchar_t* action;
  };

  // An element of the page, found by its id.
  class Element {
   public:
    bool IsNull() const { return !m_browser; }
    // The element's innerText; S_FALSE with an empty text when the element has none.
    HRESULT GetInnerText(std::wstring* text) const;
    HRESULT SetInnerText(const wchar_t* text) const;

   private:
    friend class SimpleBrowser;
    SimpleBrowser* m_browser = nullptr;
    std::wstring m_id;
  };

  // The message the bridge object sends to its window: wParam a text (lParam 0xFF) or two
  // doubles, latitude then longitude (lParam 0).
  static constexpr UINT kHostObjectMessage = 0x8085;

  explicit SimpleBrowser(int flags = 0);
  ~SimpleBrowser() override;

  // Before Create: the page shows the files under the folder as a plain page (their scripts
  // run; no content of the suite, no bridge).
  void SetLocalFolder(const std::wstring& folder) { m_localFolder = folder; }
  // Makes the outer window and the page in it; FALSE when either cannot be made.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Takes the place of the dialog's child with the id (none: nothing happens).
  void CreateInPlaceOf(CWnd* dialog, UINT id);
  // Shows the page at the address, or at the absolute path of a file.
  void Navigate(const wchar_t* url);
  void NavigateBlank();
  // Shows an empty "about:blank" document, waiting for it a bounded time.
  void Clear();
  // The page while it holds a document, else null.
  kp::ui::WebPage* GetDocument() const;
  HRESULT GetElementById(const wchar_t* id, Element* element);
  std::wstring GetLocationName() const;
  std::wstring GetLocationURL() const;
  BOOL PreTranslateMessage(MSG* msg) override;

  // HTML writing. The page's base is the resource module, or the folder set here (an absolute
  // path, which becomes one of the suite's own content folders), so that the links and pictures
  // of a page written from a file of the suite resolve beside that file.
  void SetHtmlBaseFolder(const std::wstring& folder);
  HRESULT WriteHtml(const wchar_t* html);
  HRESULT WriteHtmlNew(const wchar_t* html);
  HRESULT WriteHtmlOld(const wchar_t* html);
  HRESULT OpenDocument();
  HRESULT WriteDocument(const wchar_t* html);
  HRESULT CloseDocument();
  void BlankPage(BOOL wait);

  // The links the pages use.
  void NavigateExternal(const wchar_t* text);
  void SaveElementText(const wchar_t* text);
  void LoadElementText(const wchar_t* text);

  // The script bridge. Arguments and results are JSON texts, arguments in call order; an
  // empty answer means nothing was called or read.
  kp::ui::ScriptAnswer CallScript(const wchar_t* objectPath, const wchar_t* function,
                                  const std::vector<std::wstring>& arguments);
  kp::ui::ScriptAnswer GetScriptValue(const wchar_t* objectPath, const wchar_t* name);
  // Puts the host object into the page as the global "KLUTest", bound to the window (null:
  // its calls send nothing); FALSE on failure. The suite's own pages only; with an origin, only
  // a remote page of exactly that origin, for as long as the page stays there. Each call is
  // sent to the window once the engine's call has returned, from this window's message queue,
  // so that the window may call the page's scripts while it handles it.
  BOOL ExposeHostObject(HWND window, const wchar_t* remoteOrigin = nullptr);

  int GetFlags() const { return m_nFlags; }

  BOOL m_bReportFrameNavigations = FALSE;

 protected:
  virtual BOOL OnBeforeNavigate2(const wchar_t* url, const wchar_t* frame, const BYTE* postData, int postDataSize,
                                 const wchar_t* headers);
  virtual BOOL OnNewWindow2();
  virtual void OnDocumentComplete(const wchar_t* url);
  virtual void OnDownloadBegin();
  virtual void OnProgressChange(int progress, int progressMax);
  virtual void OnDownloadComplete();
  virtual BOOL OnNavigateError(const wchar_t* url, const wchar_t* frame, int statusCode);
  virtual void OnNavigateComplete2(const wchar_t* url);
  virtual void OnStatusTextChange(const wchar_t* text);
  virtual void OnTitleChange(const wchar_t* text);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  // The page's events, handed on to the virtual operations.
  class PageEvents final : public kp::ui::WebPageEvents {
   public:
    explicit PageEvents(SimpleBrowser& browser) : m_browser(browser) {}
    bool BeforeNavigate(const std::wstring& url, const std::wstring& frame, bool top_level,
                        const std::vector<BYTE>& post_data, const std::wstring& headers) override;
    bool NewWindow() override;
    void NavigateComplete(const std::wstring& url) override;
    void DocumentComplete(const std::wstring& url) override;
    bool NavigateError(const std::wstring& url, const std::wstring& frame, int status) override;
    void DownloadBegin() override;
    void DownloadComplete() override;
    void ProgressChange(int progress, int progress_max) override;
    void StatusTextChange(const std::wstring& text) override;
    void TitleChange(const std::wstring& text) override;
    void BridgeCall(const std::vector<std::wstring>& arguments) override;

   private:
    SimpleBrowser& m_browser;
  };

  void OnBridgeCall(const std::vector<std::wstring>& arguments);
  void SendHostObjectCall();
  LRESULT Notify(UINT code, Notification& record);
  BOOL ApplyLinkProtocol(const wchar_t* url);
  void RewriteNewWindowLinks();
  kp::ui::ScriptAnswer RunScript(const std::wstring& script);
  HRESULT RunDocumentScript(const std::wstring& script);
  bool WaitForDocument(unsigned documents_before);
  void SizeControl();

  const int m_nFlags;
  std::wstring m_strHtmlBase;
  std::wstring m_localFolder;
  const BOOL m_bNewIE;
  const BOOL m_bNewWriteAllowed;
  CWnd m_wndBrowser;
  PageEvents m_events{*this};
  std::unique_ptr<kp::ui::WebPage> m_pBrowser;
  HWND m_hostObjectWindow = nullptr;
  bool m_hostObjectExposed = false;
  std::deque<std::wstring> m_hostObjectCalls;  // the page's calls not yet sent, one argument each
  unsigned m_documents = 0;  // documents completed so far
};
