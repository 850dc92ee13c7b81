// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/sound_player/sound_player.h"

#include <atomic>
#include <utility>
#include <vector>

#include "kba/kim_audio_notes.h"
#include "klu/utils/path_helpers.h"
#include "platform/media/sound_server.h"
#include "platform/ui/dialog.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

kp::media::Device* g_chosen_device = nullptr;

kp::media::Device* PlayerDevice() {
  if (g_chosen_device != nullptr) return g_chosen_device;
  static std::unique_ptr<kp::media::Device> server;
  if (!server) {
    kp::media::Status status = kp::media::Status::kOk;
    server = kp::media::ConnectSoundServer("Kelvo", &status);
  }
  return server.get();
}

std::atomic_ref<CDlgPlayer*> Holder(CDlgPlayer** holder) { return std::atomic_ref<CDlgPlayer*>(*holder); }

// Holds a tenth of a second of sound per period: short enough that a pause or a release is
// heard at once, long enough that the user-interface thread refills it at ease.
uint32_t PeriodBytes(const kp::media::PcmFormat& format) { return kp::media::WholePeriod(format, format.ByteRate() / 10); }

// The player's invisible window: a child dialog of 10 x 10 units, no controls.
std::vector<std::byte> PlayerTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD;
  spec.cx = 10;
  spec.cy = 10;
  return kp::ui::DialogTemplateBytes(spec);
}

}  // namespace

// One file being played: its decoder and, once playing, the stream it feeds. The graph is the
// stream's listener and posts what the stream tells to the player's window; the stream is
// declared last so it ends before anything its listener uses.
struct CDlgPlayer::Graph : kp::media::PlaybackListener {
  HWND window = nullptr;
  uint32_t id = 0;
  kp::media::Decoder decoder;
  std::vector<uint8_t> pending;
  size_t written = 0;
  bool decoded = false;
  bool draining = false;
  bool at_end = false;
  std::unique_ptr<kp::media::PlaybackStream> stream;

  void OnPeriodPlayed(uint64_t) override { PostMessageW(window, WM_PLAYER_GRAPH_EVENT, kPlayerPeriodPlayed, id); }
  void OnDrained() override { PostMessageW(window, WM_PLAYER_GRAPH_EVENT, kPlayerCompleted, id); }
};

CDlgPlayer::CDlgPlayer(std::wstring source, BOOL temporary, BOOL loop, BOOL listMode)
    : source_(std::move(source)), temporary_(temporary), loop_(loop), listMode_(listMode) {
  current_ = listMode_ ? ListEntry(0) : source_;
}

CDlgPlayer::~CDlgPlayer() {
  graph_.reset();
  if (temporary_ && FileExists(source_.c_str())) DeleteFileW(source_.c_str());
}

BOOL CDlgPlayer::OpenFile(const std::wstring& path) {
  auto graph = std::make_unique<Graph>();
  if (path.empty() || graph->decoder.Open(kp::WideToUtf8(path)) != kp::media::Status::kOk) return FALSE;
  graph_ = std::move(graph);
  current_ = path;
  return TRUE;
}

BOOL CDlgPlayer::Start(CWnd* parent, CDlgPlayer** holder) {
  if (!OpenFile(current_)) return FALSE;
  const std::vector<std::byte> bytes = PlayerTemplate();
  if (!CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), parent)) return FALSE;
  holder_ = holder;
  return Play();
}

BOOL CDlgPlayer::Play() {
  if (!graph_) return TRUE;
  if (graph_->at_end && !OpenFile(current_)) return FALSE;
  if (graph_->stream) {
    graph_->stream->Pause(false);
    return TRUE;
  }
  kp::media::Device* device = PlayerDevice();
  if (device == nullptr) return FALSE;
  graph_->window = m_hWnd;
  graph_->id = ++streams_;
  const kp::media::PcmFormat& format = graph_->decoder.format();
  if (device->OpenPlayback(format, PeriodBytes(format), graph_.get(), &graph_->stream) != kp::media::Status::kOk)
    return FALSE;
  Fill();
  return TRUE;
}

void CDlgPlayer::Pause() {
  if (graph_ && graph_->stream) graph_->stream->Pause(true);
}

// Tops the stream up with decoded sound; once the decoder has nothing more, the stream plays
// out what it holds and tells its end. A decoding error mid-file ends the sound there.
void CDlgPlayer::Fill() {
  Graph& graph = *graph_;
  while (!graph.draining && graph.stream->Writable() > 0) {
    if (graph.written == graph.pending.size() && !graph.decoded) {
      graph.pending.clear();
      graph.written = 0;
      bool finished = false;
      if (graph.decoder.Read(&graph.pending, &finished) != kp::media::Status::kOk || finished) graph.decoded = true;
      continue;
    }
    if (graph.written == graph.pending.size()) {
      graph.draining = true;
      graph.stream->Drain();
      break;
    }
    const size_t taken = graph.stream->Write(graph.pending.data() + graph.written, graph.pending.size() - graph.written);
    if (taken == 0) break;
    graph.written += taken;
  }
}

LRESULT CDlgPlayer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PLAYER_GRAPH_EVENT) return CDialog::WindowProc(message, wParam, lParam);
  OnGraphEvent(wParam, lParam);
  return 0;
}

void CDlgPlayer::OnGraphEvent(WPARAM event, LPARAM stream) {
  // A stream replaced since (a rewind, the next file of a list) may still have posted.
  if (!graph_ || !graph_->stream || static_cast<uint32_t>(stream) != graph_->id || graph_->at_end) return;
  if (event == kPlayerPeriodPlayed) {
    Fill();
  } else if (event == kPlayerCompleted) {
    graph_->at_end = true;
    OnCompleted();
  }
}

void CDlgPlayer::OnCompleted() {
  if (!listMode_) {
    if (loop_)
      Play();
    else
      DestroyWindow();
    return;
  }
  std::wstring next = ListEntry(listIndex_ + 1);
  if (!next.empty()) {
    ++listIndex_;
  } else if (loop_) {
    listIndex_ = 0;
    next = ListEntry(0);
  } else {
    DestroyWindow();
    return;
  }
  // A missing or unreadable entry stops the list; the player stays until released.
  if (!FileExists(next.c_str()) || !OpenFile(next)) return;
  Play();
}

std::wstring CDlgPlayer::ListEntry(int index) const {
  size_t at = 0;
  for (int i = 0; i < index && at < source_.size(); ++i) {
    const size_t end = source_.find(L'\0', at);
    if (end == std::wstring::npos || end == at) return {};
    at = end + 1;
  }
  if (at >= source_.size()) return {};
  const size_t end = source_.find(L'\0', at);
  return source_.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
}

// The player ends with its window, however that goes: by release, at the end of its sound, or
// with its parent. Its holder then no longer names it.
void CDlgPlayer::PostNcDestroy() {
  if (holder_ != nullptr) {
    CDlgPlayer* self = this;
    Holder(holder_).compare_exchange_strong(self, nullptr);
  }
  delete this;
}

void UseSoundPlayerDevice(kp::media::Device* device) { g_chosen_device = device; }

BOOL PlayMediaFile(CWnd* parent, const wchar_t* source, CDlgPlayer** holder, BOOL loop, BOOL listMode) {
  if (holder == nullptr || source == nullptr || source[0] == L'\0') return FALSE;
  const HWND focus = GetFocus();
  std::wstring files;
  BOOL temporary = FALSE;
  if (listMode) {
    // The list, each entry with its zero, up to the empty entry that ends it.
    for (const wchar_t* entry = source; *entry != L'\0'; entry += wcslen(entry) + 1) files.append(entry).push_back(L'\0');
  } else {
    wchar_t sound[MAX_PATH] = {};
    if (!KbaAudioGetFileW(source, sound, &temporary) || sound[0] == L'\0') return FALSE;
    files = sound;
  }
  // A player that fails to start deletes itself, and a temporary file with it.
  auto* player = new CDlgPlayer(std::move(files), temporary, loop, listMode);
  if (!player->Start(parent, holder)) {
    if (player->m_hWnd != nullptr)
      player->DestroyWindow();
    else
      delete player;
    return FALSE;
  }
  Holder(holder).exchange(player);
  if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
  return TRUE;
}

BOOL PauseMediaPlayer(CDlgPlayer** holder, BOOL pause) {
  CDlgPlayer* player = holder != nullptr ? Holder(holder).load() : nullptr;
  if (player == nullptr) return TRUE;
  if (pause)
    player->Pause();
  else
    player->Play();
  return TRUE;
}

BOOL ReleaseMediaPlayer(CDlgPlayer** holder) {
  CDlgPlayer* player = holder != nullptr ? Holder(holder).exchange(nullptr) : nullptr;
  if (player == nullptr) return TRUE;
  player->Pause();
  if (player->m_hWnd != nullptr)
    player->DestroyWindow();
  else
    delete player;
  return TRUE;
}
