// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_operation_cookie.h"

#include <new>

#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// Carries a file operation's begin, pause, resume and end from the performing thread to the thread
// that created the cookie, using a hidden window and an event. The thread hooks are called
// directly, the UI hooks through HandOff. The UI part comes first on begin and resume and last on
// pause and end, so it encloses the thread part. When another thread performs the operation, the
// owner thread must keep dispatching messages, because the performer waits without a timeout.
constexpr UINT kHandOffMessage = 0x806A;
constexpr wchar_t kHandOffClass[] = L"{D88CB54D-D2C2-42ca-B91B-EFBB1E2AFFF6}";
enum HandOffCode : WPARAM { kBegin = 1, kEndSuccess = 2, kEndFailure = 3, kPause = 4, kResume = 5 };

LRESULT CookieWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // lParam is the cookie that HandOff posted; the posting thread is still waiting inside that
  // cookie's method while this runs.
  if (message == kHandOffMessage && lParam) reinterpret_cast<CFileOperationCookieImpl*>(lParam)->RunHandedOffPart(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

void NotifyBatch(bool begin) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->NotifyBatchOperation(begin);
}

}  // namespace

CFileOperationCookieImpl::CFileOperationCookieImpl() : ownerThread_(GetCurrentThreadId()) {}

CFileOperationCookieImpl* CreateFileOperationCookie() {
  auto* cookie = new (std::nothrow) CFileOperationCookieImpl();
  if (!cookie) return nullptr;
  // Auto-reset and initially unset: each hand-off's wait consumes the one signal set for it.
  cookie->handOffEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  WNDCLASSW type{};
  type.lpfnWndProc = CookieWindowProc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kHandOffClass;
  RegisterClassW(&type);  // already registered: the class stands
  cookie->handOffWindow_ =
      CreateWindowExW(0, kHandOffClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, type.hInstance, nullptr);
  // The count is still 0 here, so the cookie is deleted directly; Release would take it to -1 and
  // free nothing. The destructor cleans up whichever of the two was made.
  if (!cookie->handOffEvent_ || !cookie->handOffWindow_) {
    delete cookie;
    return nullptr;
  }
  // The count starts at 0; this is the caller's one reference.
  cookie->AddRef();
  return cookie;
}

CFileOperationCookieImpl::~CFileOperationCookieImpl() {
  if (handOffWindow_) {
    // Only the owner thread may destroy its window: from another thread it is asked to close.
    if (GetCurrentThreadId() == ownerThread_) {
      DestroyWindow(handOffWindow_);
    } else {
      // The window procedure passes WM_CLOSE to DefWindowProcW, which destroys the window on its
      // own thread.
      PostMessageW(handOffWindow_, WM_CLOSE, 0, 0);
    }
  }
  if (handOffEvent_) CloseHandle(handOffEvent_);
  for (CFileOperationCookieHandler* handler : handlers_) delete handler;
  handlers_.clear();
}

ULONG CFileOperationCookieImpl::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CFileOperationCookieImpl::Release() {
  // Kept in a local because no member may be read after delete this.
  const LONG left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

void CFileOperationCookieImpl::AddHandler(CFileOperationCookieHandler* handler) {
  // Null is skipped, so a factory's "not needed" result can be passed on unchecked.
  if (handler) handlers_.push_back(handler);
}

void AddCookieHandler(CFileOperationCookieImpl* cookie, CFileOperationCookieHandler* handler) {
  if (cookie) {
    cookie->AddHandler(handler);
  } else {
    // Ownership passes in either case: without a cookie the handler is freed here, and the caller
    // must not use it again.
    delete handler;
  }
}

void CFileOperationCookieImpl::RunOwnerPart(WPARAM code) {
  switch (code) {
    case kBegin:
      for (CFileOperationCookieHandler* handler : handlers_) handler->OnUIBegin();
      NotifyBatch(true);
      break;
    case kEndSuccess:
    case kEndFailure:
      // Reverse order of kBegin: the coordinator hears of the end before the handlers do their
      // follow-up work.
      NotifyBatch(false);
      for (CFileOperationCookieHandler* handler : handlers_) handler->OnUIEnd(code == kEndSuccess);
      break;
    case kPause:
      for (CFileOperationCookieHandler* handler : handlers_) handler->OnUIPause();
      break;
    case kResume:
      for (CFileOperationCookieHandler* handler : handlers_) handler->OnUIResume();
      break;
    default: break;
  }
}

void CFileOperationCookieImpl::RunHandedOffPart(WPARAM code) {
  RunOwnerPart(code);
  // Set only after the hooks have returned, so the performing thread does not go on while they
  // still run.
  SetEvent(handOffEvent_);
}

// On the owner thread the part runs at once; another thread waits until the owner thread's
// message dispatch has run it.
void CFileOperationCookieImpl::HandOff(WPARAM code) {
  if (GetCurrentThreadId() == ownerThread_) {
    RunOwnerPart(code);
    return;
  }
  // Clears any leftover signal, which would otherwise end the next wait before the owner part has
  // run.
  ResetEvent(handOffEvent_);
  // Waits only when the message was posted; after a failed post nothing would set the event.
  if (PostMessageW(handOffWindow_, kHandOffMessage, code, reinterpret_cast<LPARAM>(this))) {
    WaitForSingleObject(handOffEvent_, INFINITE);
  }
}

void CFileOperationCookieImpl::OnOperationBegin() {
  HandOff(kBegin);
  for (CFileOperationCookieHandler* handler : handlers_) handler->OnThreadBegin();
}

void CFileOperationCookieImpl::OnOperationEnd(BOOL success) {
  for (CFileOperationCookieHandler* handler : handlers_) handler->OnThreadEnd(success);
  HandOff(success ? kEndSuccess : kEndFailure);
}

void CFileOperationCookieImpl::OnOperationPause() {
  for (CFileOperationCookieHandler* handler : handlers_) handler->OnThreadPause();
  HandOff(kPause);
}

void CFileOperationCookieImpl::OnOperationResume() {
  HandOff(kResume);
  for (CFileOperationCookieHandler* handler : handlers_) handler->OnThreadResume();
}
