// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/web_cache.h"

#include <algorithm>
#include <system_error>

#include "kba/kim_loading.h"
#include "kba/kim_streams.h"
#include "kba/media_streams.h"
#include "klu/utils/text_helpers.h"
#include "klu/utils/web_download.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/debug_output.h"
#include "platform/win/text.h"

namespace {

// The cache's identity towards servers.
constexpr char kAgent[] = "KLU WebCache";
// A failed answer's report on the debugger output, with its terminator.
constexpr size_t kReportChars = 16384;

std::wstring Wide(const std::string& text) {
  std::wstring out;
  MultiByteToWString(text.c_str(), out, CP_UTF8, 0);
  return out;
}

}  // namespace

bool CWebCache::SameAddress(const wchar_t* a, const wchar_t* b) { return kp::EqualsNoCase(a, b); }

// Joins without holding m_lock, since a worker needs that lock to finish its download. The members
// the workers use are destroyed after this body, when no thread is left.
CWebCache::~CWebCache() {
  m_cancel = true;
  for (Slot& slot : m_slots) {
    if (slot.thread.joinable()) slot.thread.join();
  }
}

// The caller holds m_lock. The pointer stays valid after the lock is released, because results are
// never removed and list nodes do not move.
const CWebCache::Result* CWebCache::Find(const std::wstring& address) const {
  for (const Result& result : m_results) {
    if (SameAddress(result.item.address.c_str(), address.c_str())) return &result;
  }
  return nullptr;
}

bool CWebCache::IsWaiting(const std::wstring& address) const {
  const auto same = [&](const std::wstring& other) { return SameAddress(other.c_str(), address.c_str()); };
  return std::any_of(m_queue.begin(), m_queue.end(), same) ||
         std::any_of(m_downloading.begin(), m_downloading.end(), same);
}

HRESULT CWebCache::GetItem(const wchar_t* address, SWebCacheItem& out) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cancel = false;
    if (address == nullptr || *address == L'\0') return E_INVALIDARG;
    if (const Result* result = Find(address)) {
      out = result->item;
      return S_OK;
    }
    // An address already queued or downloading is not added again, but the call still goes on to
    // StartWorker. That matters when four downloads were running: a fifth address waits until a
    // later call finds a free slot.
    if (!IsWaiting(address)) m_queue.emplace_back(address);
  }
  // Called after the block has released m_lock, because StartWorker takes the same non-recursive
  // mutex.
  StartWorker();
  return E_PENDING;
}

HRESULT CWebCache::LoadImage(const wchar_t* address, HIMAGE* image) {
  *image = 0;
  SWebCacheItem item;
  if (FAILED(GetItem(address, item))) return S_OK;
  // An error with its top bit set, such as 0x80004005, is negative as a LONG and is returned as
  // the failing HRESULT it is. Smaller codes end in E_FAIL below, since a result with an error has
  // no body.
  if (static_cast<LONG>(item.error) < 0) return static_cast<HRESULT>(item.error);
  if (item.status < 200 || item.status > 299 || item.body == nullptr) return E_FAIL;
  tagSTREAMCB stream{};
  if (FAILED(KdaOpenStreamOnMemory(&stream, item.body, item.size))) return E_FAIL;
  *image = KimLoadImageFromStream(&stream, 0, 0xFFFF, nullptr, nullptr, nullptr);
  KdaGetHGlobalInStream(&stream, nullptr, nullptr);
  return *image != 0 ? S_OK : E_FAIL;
}

HRESULT CWebCache::StartWorker() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_queue.empty()) return S_OK;
  for (Slot& slot : m_slots) {
    if (!slot.ended) continue;
    // The old thread set ended as its last step and needs the lock no more, so joining it here
    // cannot deadlock. Assigning to a thread that is still joinable would terminate the program.
    if (slot.thread.joinable()) slot.thread.join();
    // Cleared before the thread starts, so that it cannot overwrite the true a quick worker sets
    // at its end.
    slot.ended = false;
    try {
      slot.thread = std::thread([this, &slot] { Work(slot); });
    } catch (const std::system_error&) {
      slot.ended = true;
      return E_FAIL;
    }
    return S_OK;
  }
  return S_OK;
}

void CWebCache::Work(Slot& slot) {
  std::wstring address;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_queue.empty()) {
      address = m_queue.front();
      m_queue.pop_front();
      // A result that is already stored is reported as finished again instead of being downloaded;
      // the emptied address skips the download below.
      if (const Result* result = Find(address)) {
        m_finished.push_back(result);
        address.clear();
      } else {
        m_downloading.push_back(address);
      }
    }
  }
  if (!address.empty()) Download(address);
  // Must stay last: from here on StartWorker may join this thread and reuse the slot.
  slot.ended = true;
}

void CWebCache::Download(const std::wstring& address) {
  klu::web::HttpGetOptions options;
  WideToMultiByteString(address.c_str(), options.url, CP_UTF8, 0, nullptr, nullptr);
  options.agent = kAgent;
  options.stop = &m_cancel;
  // The key is read once, before the request is sent; 0x8000 is the bit for a key held down.
  options.keep_headers = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
  klu::web::HttpGetResult answer = klu::web::HttpGet(options);

  // Taken only after the transfer, so look-ups and other workers go on while this one waits for
  // the network.
  std::lock_guard<std::mutex> hold(m_lock);
  // Work added exactly this string, so the search finds it. It is removed even after a stop, or
  // the address would count as waiting for good.
  m_downloading.erase(std::find(m_downloading.begin(), m_downloading.end(), address));
  if (m_cancel) return;
  if (options.keep_headers && answer.status != 0) {
    m_headerTexts.push_back(Wide(answer.headers));
    if (const HWND window = m_headerWindow) PostMessageW(window, kShowHeadersMessage, 0, 0);
  }
  if (answer.status != 0 && answer.status != 200) ReportFailedAnswer(answer.status, answer.body);
  // Built in place in the list, because m_finished and the copies handed out point into it. The
  // bytes are moved in before their address is taken.
  Result& result = m_results.emplace_back();
  result.item.address = address;
  result.item.error = static_cast<DWORD>(answer.transfer_error);
  result.item.status = static_cast<DWORD>(answer.status);
  if (answer.status == 200 && answer.transfer_error == 0) {
    result.bytes = std::move(answer.body);
    result.item.size = static_cast<DWORD>(result.bytes.size());
    result.item.body = result.bytes.data();
  }
  m_finished.push_back(&result);
}

void CWebCache::ReportFailedAnswer(long status, const std::vector<uint8_t>& text) {
  std::string bytes(text.begin(), text.end());
  bytes.erase(std::find(bytes.begin(), bytes.end(), '\0'), bytes.end());
  std::wstring report = L"POST REPLY (" + std::to_wstring(status) + L"):\n" + Wide(bytes);
  // Keeps at most 16383 characters, which leaves room for the terminator.
  if (report.size() >= kReportChars) report.resize(kReportChars - 1);
  OutputDebugStringW(report.c_str());
}

// Running downloads stay listed as in progress until their own workers see the flag and remove
// them. The next GetItem clears the flag.
void CWebCache::StopDownloads() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_cancel = true;
  m_queue.clear();
}

int CWebCache::RunningWorkers() const {
  // Needs no lock, since the flags are atomic. A worker counts until its result has been stored.
  return static_cast<int>(std::count_if(std::begin(m_slots), std::end(m_slots), [](const Slot& s) { return !s.ended; }));
}

std::vector<SWebCacheItem> CWebCache::TakeFinished() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<SWebCacheItem> items;
  for (const Result* result : m_finished) items.push_back(result->item);
  m_finished.clear();
  return items;
}

std::vector<std::wstring> CWebCache::TakeHeaderTexts() {
  std::lock_guard<std::mutex> hold(m_lock);
  return std::exchange(m_headerTexts, {});
}
