// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/disc_encoder.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <twolame.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <kba/kim.h>
#include <kba/kim_saving.h>

#include "kmo/engine/byte_records.h"
#include "kmo/engine/caption_drawing.h"
#include "kmo/engine/disc_scripts.h"
#include "kmo/engine/menu_pictures.h"
#include "platform/win/clock.h"
#include "platform/win/file_handles.h"
#include "platform/win/format.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Turns a project into a disc folder on one worker thread: Run encodes each slideshow of the
// count, then the menu, then has the disc authored. EncodeTitle frames the work on one title:
// BeginTitle opens the sinks, StartProducers lets three graphs write timed packets into m_Pipes,
// PumpStreams merges them by time into the On... methods, and EndTitle finishes the files and runs
// the tools on them. Later steps read files that earlier ones wrote, so sinks are closed before
// multiplexing, and authoring comes last. A failure at any step goes through Fail, which asks for
// a stop; the steps after it look at StopRequested and fall through.
constexpr DWORD kStreamPipeSize = 10485760;
constexpr int kToolPipeSize = 1048576;
constexpr int kPal = 3;
constexpr int kNtsc = 4;
constexpr WORD kPngFormat = 100;
constexpr size_t kAudioBuffer = 192000;
// mpeg2enc may take a while to finish a title once its input has ended: it is waited for while
// its output grows, and ended only when it has written nothing for this long.
constexpr auto kEncoderSilence = std::chrono::seconds(15);
// These values index m_Pipes, m_Callbacks, m_dStreamProgress and the arrays of PumpStreams alike,
// so the order must stay the same in all of them.
enum Stream { kVideo, kAudio, kSubtitles };

std::string Utf8(const std::wstring& path) { return kp::WideToUtf8(path); }

// -1 means that the file does not exist or can't be examined, 0 that it exists but is empty.
// Callers that want real output therefore test for <= 0.
long long FileSize(const std::wstring& path) {
  struct stat info {};
  return stat(Utf8(path).c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// The result of unlink is ignored, so deleting a file that was not made does nothing. The clean-up
// code relies on this and deletes by name without looking first.
void Delete(const std::wstring& path) { unlink(Utf8(path).c_str()); }

// Reads the whole block: false when the pipe ends first.
bool ReadExactly(HANDLE pipe, void* target, size_t size) {
  auto* bytes = static_cast<char*>(target);
  while (size > 0) {
    DWORD got = 0;
    // A pipe may give fewer bytes than asked for, hence the loop; a request is capped at 1 MiB,
    // which also keeps the size within a DWORD. Zero bytes count as the end. A block of size 0
    // succeeds without a read, as an empty subtitle text needs.
    if (!ReadFile(pipe, bytes, static_cast<DWORD>(std::min<size_t>(size, 1u << 20)), &got, nullptr) || got == 0)
      return false;
    bytes += got;
    size -= got;
  }
  return true;
}

// The next packet of the stream; false when the pipe has ended. A packet whose count is 0 or
// less carries nothing and leaves the stream without a packet.
bool ReadPacket(int stream, HANDLE pipe, SStreamPacket& packet, bool& pending) {
  char header[32];
  // Fields are little-endian at fixed offsets. Video: time at 0, first-frame flag at 8, byte count
  // at 12. Sound: time at 0, byte count at 8. Subtitles: start at 0, end at 8, then three text
  // lengths at 16, 20 and 24, with the texts following the header in that order.
  const size_t header_size = stream == kSubtitles ? 32 : 16;
  if (!ReadExactly(pipe, header, header_size)) return false;
  packet.dTime = ReadLe<double>(header);
  if (stream == kSubtitles) {
    packet.dEnd = ReadLe<double>(header + 8);
    for (int k = 0; k < 3; ++k) {
      const int32_t length = ReadLe<int32_t>(header + 16 + 4 * k);
      // The length counts UTF-16 units, not bytes: a length of 5 is followed by 10 bytes. A
      // negative length is read as an empty text.
      std::string bytes(static_cast<size_t>(std::max(length, 0)) * 2, '\0');
      if (!ReadExactly(pipe, bytes.data(), bytes.size())) return false;
      packet.texts[k] = kp::Utf16LEBytesToWide(bytes.data(), bytes.size());
    }
    pending = true;
    return true;
  }
  packet.nFirstFrame = stream == kVideo ? ReadLe<int32_t>(header + 8) : 0;
  const int32_t count = ReadLe<int32_t>(header + (stream == kVideo ? 12 : 8));
  // The stream goes on after such a packet, so this is true and not the end. The caller sees
  // pending still false and reads the stream again in its next round.
  if (count <= 0) return true;
  packet.data.resize(static_cast<size_t>(count));
  if (!ReadExactly(pipe, packet.data.data(), packet.data.size())) return false;
  pending = true;
  return true;
}

}  // namespace

HRESULT SStreamPipe::Create() {
  Close();
  return CreatePipe(&hRead, &hWrite, nullptr, kStreamPipeSize) ? S_OK : E_FAIL;
}

// Ends only when every write end of the pipe is closed. Called while this side still holds hWrite,
// it would block for good, which is why EncodeTitle closes the write ends first.
void SStreamPipe::Drain() {
  if (!hRead) return;
  char scratch[4096];
  DWORD got = 0;
  while (ReadFile(hRead, scratch, sizeof scratch, &got, nullptr) && got > 0) {
  }
}

void SStreamPipe::CloseWrite() {
  if (hWrite) CloseHandle(hWrite);
  // Clearing the handle makes a second call harmless: EncodeTitle closes the write ends early and
  // calls Close on the same pipes later.
  hWrite = nullptr;
}

void SStreamPipe::Close() {
  CloseWrite();
  if (hRead) CloseHandle(hRead);
  hRead = nullptr;
}

// The header names neither frame rate nor aspect; those reach mpeg2enc as arguments. An interlaced
// PAL project with a height of 576 gives "YUV4MPEG2 W720 H576 It". The width is fixed, so the
// video producer's frames must be 720 pixels wide.
std::string BuildStreamHeader(const SKmoProject& project) {
  const char* scan = !project.bInterlaced ? "p" : project.eNorm == kPal ? "t" : "b";
  char header[64];
  std::snprintf(header, sizeof header, "YUV4MPEG2 W720 H%d I%s\n", project.iFrameHeight, scan);
  return header;
}

std::vector<std::string> BuildVideoEncoderArguments(const SKmoProject& project, const std::wstring& video) {
  std::vector<std::string> arguments{"-M", "0", "-f", "3", "-b", "7500", "-B", "1500", "-R", "2",
                                     "-a", std::to_string(project.eAspect)};
  // The norm picks the frame rate code and the video norm together. A project with neither norm
  // gets neither argument.
  if (project.eNorm == kPal) arguments.insert(arguments.end(), {"-F", "3", "-n", "p"});
  if (project.eNorm == kNtsc) arguments.insert(arguments.end(), {"-F", "4", "-n", "n"});
  arguments.insert(arguments.end(), {"-o", Utf8(video)});
  return arguments;
}

// ---- the encoder's run -------------------------------------------------------------------

CKmoAVSEncoder::~CKmoAVSEncoder() {
  for (SStreamPipe& pipe : m_Pipes) pipe.Close();
}

// Only asks the producers to stop and does not wait for them. Fail calls this on the encoder's own
// thread, which must still drain the pipes before a producer blocked in a write can end.
HRESULT CKmoAVSEncoder::Stop() {
  m_VideoGraph.Stop(FALSE);
  m_AudioGraph.Stop(FALSE);
  m_SubtitlesGraph.Stop(FALSE);
  return CKmoStatedObject::Stop();
}

HRESULT CKmoAVSEncoder::StopAndWait(BOOL wait) {
  Stop();
  if (!wait) return S_OK;
  // An idle encoder has no run whose end could be waited for. Must not be called from the run
  // itself, which would then wait for its own end.
  if (GetState() == ST_IDLE) return S_OK;
  return WaitFinished(INFINITE) ? S_OK : E_FAIL;
}

bool CKmoAVSEncoder::StopRequested() const { return WaitForSingleObject(m_hStopRequest, 0) == WAIT_OBJECT_0; }

void CKmoAVSEncoder::Fail(const std::wstring& reason) {
  // The exchange lets only the first failure through. Failures that follow from the stop, such as
  // a tool cut short, stay silent, so the text notified is the cause and not a consequence.
  if (!m_bFailed.exchange(TRUE)) NotifyText(reason.c_str());
  Stop();
}

HRESULT CKmoAVSEncoder::Run() {
  // A video encoder that ends early must not take this process with it: its pipe then answers
  // writes with an error instead of the signal.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // The mask belongs to the calling thread, so it has to be set here, on the thread that writes to
  // the video encoder. With it, OnVideoFrame sees a failed write and can report it.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  {
    CKmoMutexLock run(m_hRunLock);
    if (BeginRun() != S_OK) return E_ABORT;
    if (CheckRunning() == S_OK && m_pProject) {
      Prepare(*m_pProject);
      const int count = std::clamp(m_pProject->iSlideshowCount, 0, kKmoSlideshowSlots);
      for (int title = 0; title <= kKmoMenuSlot && CheckRunning() == S_OK; ++title) {
        // Jumps over the unused slots to the menu. With a count of 2 the loop encodes 0, 1 and
        // then the menu slot, after which ++title ends it; with a count of 0 it encodes the menu
        // alone.
        if (title >= count) title = kKmoMenuSlot;
        EncodeTitle(title);
      }
      // Called after a stop as well, so an implementation has to test StopRequested itself, as the
      // one below does.
      EndDisc();
    }
  }
  return EndRun();
}

void CKmoAVSEncoder::EncodeTitle(int title) {
  // The overall progress is the smallest of the three, so values left from the title before would
  // falsify it until each producer had reported.
  for (auto& progress : m_dStreamProgress) progress = 0;
  SetProgress(0);
  if (FAILED(BeginTitle(title))) {
    // EndTitle runs although the title did not begin: it closes whatever BeginTitle had opened
    // before it failed.
    EndTitle();
    return;
  }
  // Set before the producers start, because OnStreamProgress takes it as the progress of a stream
  // that has finished.
  m_dTitleLength = m_pProject->GetTotalLength(title);
  const bool started = StartProducers(title);
  // While this side kept a write end open, a pipe would not report its end after its producer had
  // finished, and PumpStreams would wait forever.
  for (SStreamPipe& pipe : m_Pipes) pipe.CloseWrite();
  if (!started) {
    Fail(L"The producers of the title could not start");
    // A producer that never started holds its pipe open: it goes before the pipes are read.
    const auto idle = [](const CKmoStatedObject* worker) { return worker && worker->GetState() == ST_IDLE; };
    if (idle(m_VideoGraph.GetTimeline())) m_VideoGraph.Teardown();
    if (idle(m_AudioGraph.GetWorker())) m_AudioGraph.Release();
    if (idle(m_SubtitlesGraph.GetWorker())) m_SubtitlesGraph.Release();
  }
  PumpStreams();
  // After a stop PumpStreams returns with packets unread, and a producer may be blocked on a full
  // pipe. Emptying the pipes lets it finish; only then can the wait below return, and only after
  // that wait may the read ends and the graphs go.
  for (SStreamPipe& pipe : m_Pipes) pipe.Drain();
  for (CKmoStatedObject* worker : {static_cast<CKmoStatedObject*>(m_VideoGraph.GetTimeline()),
                                   m_AudioGraph.GetWorker(), m_SubtitlesGraph.GetWorker()})
    if (worker && worker->GetState() != ST_IDLE) worker->WaitFinished(INFINITE);
  for (SStreamPipe& pipe : m_Pipes) pipe.Close();
  SKmoSlideshow& show = m_pProject->slideshows[static_cast<size_t>(title)];
  if (const CSlideshow* timeline = m_VideoGraph.GetTimeline()) {
    const DWORD end = timeline->GetState() == ST_FINISHED || timeline->GetState() == ST_STOPPED
                          ? timeline->GetRunEndTick() : GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it is 0x200, or 0.512 seconds. It is taken before Teardown, which ends the use of
    // the timeline.
    show.dEncodeSeconds = static_cast<DWORD>(end - timeline->GetRunStartTick()) / 1000.0;
  } else {
    show.dEncodeSeconds = 0;
  }
  m_VideoGraph.Teardown();
  m_AudioGraph.Release();
  m_SubtitlesGraph.Release();
  EndTitle();
}

bool CKmoAVSEncoder::StartProducers(int title) {
  for (SStreamPipe& pipe : m_Pipes)
    if (FAILED(pipe.Create())) return false;
  if (FAILED(m_VideoGraph.BuildEncoder(*m_pProject, title, m_Pipes[kVideo].hWrite))) return false;
  m_AudioGraph.Build(*m_pProject, title, m_Pipes[kAudio].hWrite);
  m_SubtitlesGraph.Build(*m_pProject, title, m_Pipes[kSubtitles].hWrite);
  CKmoStatedObject* const workers[] = {m_VideoGraph.GetTimeline(), m_AudioGraph.GetWorker(),
                                       m_SubtitlesGraph.GetWorker()};
  // The callbacks are filled before the first Start, since a running producer may report at once.
  for (int s = 0; s < 3; ++s) {
    m_Callbacks[s].encoder = this;
    m_Callbacks[s].stream = s;
    m_Callbacks[s].worker = workers[s];
  }
  const auto user = [this](int s) { return reinterpret_cast<UINT_PTR>(&m_Callbacks[s]); };
  // The chain ends at the first failure, so producers after it stay idle while holding their
  // pipes. EncodeTitle looks for that state and releases them.
  return SUCCEEDED(m_VideoGraph.SetCallback(&OnStreamProgress, user(kVideo))) && SUCCEEDED(m_VideoGraph.Start(FALSE)) &&
         SUCCEEDED(m_AudioGraph.SetCallback(&OnStreamProgress, user(kAudio))) && SUCCEEDED(m_AudioGraph.Start(FALSE)) &&
         SUCCEEDED(m_SubtitlesGraph.SetCallback(&OnStreamProgress, user(kSubtitles))) &&
         SUCCEEDED(m_SubtitlesGraph.Start(FALSE));
}

HRESULT CKmoAVSEncoder::BeginTitle(int title) {
  m_nCurrentTitle = title;
  return S_OK;
}

// A merge of three streams by time. Each round first fills the head packet of every stream that
// has none, blocking if need be, because the earliest packet is known only when all heads are
// there. A stream counts as ended only when a read fails, and it is read only once its last packet
// has been handed on, so a normal end loses nothing.
void CKmoAVSEncoder::PumpStreams() {
  SStreamPacket packets[3];
  bool pending[3] = {false, false, false};
  bool ended[3] = {false, false, false};
  for (;;) {
    for (int s = 0; s < 3; ++s) {
      if (!m_Pipes[s].hRead) ended[s] = true;
      if (ended[s] || pending[s]) continue;
      if (!ReadPacket(s, m_Pipes[s].hRead, packets[s], pending[s])) {
        ended[s] = true;
        pending[s] = false;
      }
    }
    bool chosen[3];
    for (int s = 0; s < 3; ++s) {
      // A packet goes on unless another waiting one is strictly earlier, so equal times go
      // together, video first. With video and sound at 2.0 and a subtitle at 3.5, the first two
      // are handed on and the subtitle waits.
      chosen[s] = pending[s];
      for (int o = 0; o < 3; ++o)
        if (o != s && pending[o] && packets[o].dTime < packets[s].dTime) chosen[s] = false;
    }
    if (chosen[kVideo]) OnVideoFrame(packets[kVideo]);
    if (chosen[kAudio]) OnAudioSamples(packets[kAudio]);
    if (chosen[kSubtitles]) OnSubtitle(packets[kSubtitles]);
    for (int s = 0; s < 3; ++s)
      if (chosen[s]) pending[s] = false;
    if (ended[kVideo] && ended[kAudio] && ended[kSubtitles]) return;
    if (StopRequested()) return;
  }
}

void CKmoAVSEncoder::OnStreamProgress(UINT code, UINT_PTR value, UINT_PTR user) {
  auto* callback = reinterpret_cast<SStreamCallback*>(user);
  CKmoAVSEncoder* self = callback->encoder;
  std::atomic<double>& stream = self->m_dStreamProgress[callback->stream];
  if (code == NC_PROGRESS) {
    CKmoStatedObject* worker = callback->worker.load();
    stream = worker ? worker->GetProgress() : 0.0;
  } else if (code == NC_STATE && value == ST_FINISHED) {
    // A finished stream counts as the whole title. Otherwise a producer whose last report lay
    // short of the end would hold the minimum back.
    stream = self->m_dTitleLength.load();
  } else {
    return;
  }
  // The title is only as far as its slowest stream: with video at 20, sound at 45 and subtitles
  // finished at 60, the progress is 20.
  self->SetProgress(std::min({self->m_dStreamProgress[0].load(), self->m_dStreamProgress[1].load(),
                              self->m_dStreamProgress[2].load()}));
}

// ---- the outside tools -------------------------------------------------------------------

CKmoAVSEncoder_External::~CKmoAVSEncoder_External() {
  CloseAudio();
  if (m_nVideoInput >= 0) close(m_nVideoInput);
}

void CKmoAVSEncoder_External::NotifyStep(UINT text) {
  const std::wstring name = m_pProject->slideshows[static_cast<size_t>(m_nCurrentTitle)].cName;
  NotifyText(kp::FormatW(KmoLoadText(text).c_str(), name.c_str()).c_str());
}

HRESULT CKmoAVSEncoder_External::BeginTitle(int title) {
  // Goes first, since the steps below find their slideshow through m_nCurrentTitle.
  CKmoAVSEncoder::BeginTitle(title);
  m_nSubtitlePictures = 0;
  SKmoProject& project = *m_pProject;
  SKmoSlideshow& show = project.slideshows[static_cast<size_t>(title)];
  // The menu's single picture has to be in place before UpdateTimeline works on that slot.
  if (title == kKmoMenuSlot && !PrepareMenu()) return E_FAIL;
  project.UpdateTimeline(title);
  WriteScripts(title);
  if (project.bComparisonMode && title != kKmoMenuSlot) {
    // In comparison mode each title brings its own settings. They are copied into the project
    // because the code that follows, such as BuildStreamHeader, reads them there.
    project.bInterlaced = show.iInterlaced;
    project.iAntiflickering = show.iAntiflickering;
    SetComparisonLabel(show, title, false);
  }
  NotifyStep(IDS_KMO_ENCODING);
  int input[2] = {-1, -1};
  bool started = CreateToolPipe(input, kToolPipeSize);
  if (started) {
    started = StartVideoEncoder(m_VideoEncoder, input[0]);
    // The read end now belongs to mpeg2enc alone. If it stayed open here, writes after an early
    // end of mpeg2enc would fill the pipe and block instead of failing.
    close(input[0]);
    // Kept even when the start failed, so that FinishVideo closes it.
    m_nVideoInput = input[1];
  }
  if (!started) {
    Fail(L"mpeg2enc could not be started: " + kp::Utf8ToWide(m_VideoEncoder.Description()));
    return E_FAIL;
  }
  return OpenAudio() ? S_OK : E_FAIL;
}

// Makes the menu into a slideshow of one picture, so that it runs through the same producers and
// tools as a title. Labels are set first because both pictures are rendered from the project, and
// both are rendered before the first is saved. A picture that is null is skipped.
bool CKmoAVSEncoder_External::PrepareMenu() {
  SKmoProject& project = *m_pProject;
  if (project.bComparisonMode) SetMenuComparisonLabels(project);
  for (const auto& [picture, path] : {std::pair{RenderMenuPicture(project, FALSE), KP_MENU_IMAGE},
                                      std::pair{RenderHighlightMask(project), KP_MENU_HIGHLIGHT}}) {
    if (!picture) continue;
    KIMSaveImageW(picture, project.workPaths[path].c_str(), kPngFormat, 0, 0, nullptr);
    KIMDeleteImage(picture);
  }
  SKmoSlideshow& menu = project.slideshows[kKmoMenuSlot];
  // Replaces the entry of an earlier build instead of adding a second one.
  menu.images.clear();
  SKmoImageFile& entry = menu.images.emplace_back();
  entry.cImageFileName = entry.cInfoFileName = project.workPaths[KP_MENU_IMAGE];
  entry.dImageUserLength = entry.dLength = 1.0;
  entry.eImageFitMode = project.eMenuBGFitMode;
  entry.eTransition = 0;
  entry.dTransitionDuration = 0.0;
  entry.bFullFrame = 1;
  menu.clImageBGColor = project.clMenuBGColor;
  return true;
}

void CKmoAVSEncoder_External::WriteScripts(int title) {
  const SKmoProject& project = *m_pProject;
  const SKmoSlideshow& show = project.slideshows[static_cast<size_t>(title)];
  // Written once, with the menu, which comes after the titles and before EndDisc hands the script
  // to dvdauthor. The subpicture script is written for each title, for AddSubpictures to use.
  if (title == kKmoMenuSlot) SaveUtf8File(project.workPaths[KP_AUTHORING_XML], BuildAuthoringScript(project));
  SaveUtf8File(show.workPaths[KS_SUBTITLES_XML], title == kKmoMenuSlot ? BuildMenuSubpictureScript(project)
                                                                     : BuildTitleSubpictureScript(project, title));
}

bool CKmoAVSEncoder_External::OpenAudio() {
  twolame_options* options = twolame_init();
  // Stored before anything can fail, so that CloseAudio frees the encoder on each way out.
  m_pTwolame = options;
  if (!options) return false;
  twolame_set_psymodel(options, -1);
  twolame_set_quick_mode(options, 0);
  twolame_set_num_channels(options, 2);
  twolame_set_mode(options, TWOLAME_STEREO);
  twolame_set_in_samplerate(options, 48000);
  twolame_set_out_samplerate(options, 48000);
  twolame_set_bitrate(options, 320);
  twolame_set_scale(options, 1.0f);
  twolame_set_scale_left(options, 1.0f);
  twolame_set_scale_right(options, 1.0f);
  twolame_init_params(options);
  const std::wstring& path = m_pProject->slideshows[static_cast<size_t>(m_nCurrentTitle)].workPaths[KS_AUDIO];
  m_nAudioFile = open(Utf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  m_AudioBuffer.assign(kAudioBuffer, 0);
  return m_nAudioFile >= 0;
}

void CKmoAVSEncoder_External::CloseAudio() {
  if (m_pTwolame) {
    auto* options = static_cast<twolame_options*>(m_pTwolame);
    if (m_nAudioFile >= 0 && !m_AudioBuffer.empty()) {
      // The encoder works in frames of 1152 samples and keeps an incomplete one back. One second
      // at 48000 Hz fills 41 frames and leaves 768 samples, which only the flush writes out. It
      // therefore has to come before the file is closed.
      const int bytes = twolame_encode_flush(options, m_AudioBuffer.data(), static_cast<int>(m_AudioBuffer.size()));
      if (bytes > 0) WriteAllTo(m_nAudioFile, m_AudioBuffer.data(), static_cast<size_t>(bytes));
    }
    twolame_close(&options);
    m_pTwolame = nullptr;
  }
  m_AudioBuffer.clear();
  if (m_nAudioFile >= 0) close(m_nAudioFile);
  m_nAudioFile = -1;
}

HRESULT CKmoAVSEncoder_External::OnVideoFrame(const SStreamPacket& packet) {
  // The input is closed after a failed write; frames that still arrive are turned away here.
  if (m_nVideoInput < 0) return E_FAIL;
  // The stream header goes out once, ahead of the first frame, while each frame has its own FRAME
  // line. As the header has no colour tag, a frame is read as 4:2:0: at 720 by 576 the packet must
  // hold exactly 622080 bytes, or the frames after it shift.
  std::string head = packet.nFirstFrame ? BuildStreamHeader(*m_pProject) : std::string{};
  head += "FRAME\n";
  if (m_pfnFrameHook) m_pfnFrameHook(packet.data.data(), packet.data.size(), m_pFrameHookUser);
  if (!WriteAllTo(m_nVideoInput, head.data(), head.size()) ||
      !WriteAllTo(m_nVideoInput, packet.data.data(), packet.data.size())) {
    close(m_nVideoInput);
    m_nVideoInput = -1;
    Fail(L"mpeg2enc ended before the title's frames: " + kp::Utf8ToWide(m_VideoEncoder.Description()));
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CKmoAVSEncoder_External::OnAudioSamples(const SStreamPacket& packet) {
  if (!m_pTwolame || m_nAudioFile < 0) return S_OK;
  // A sample frame is two 16-bit channels, 4 bytes: 19200 bytes are 4800 frames, or 0.1 seconds. A
  // result of 0 bytes is normal while the encoder is still gathering a full frame.
  const int frames = static_cast<int>(packet.data.size() / 4);
  const int bytes = twolame_encode_buffer_interleaved(static_cast<twolame_options*>(m_pTwolame),
                                                      reinterpret_cast<const short*>(packet.data.data()), frames,
                                                      m_AudioBuffer.data(), static_cast<int>(m_AudioBuffer.size()));
  if (bytes > 0) WriteAllTo(m_nAudioFile, m_AudioBuffer.data(), static_cast<size_t>(bytes));
  return S_OK;
}

HRESULT CKmoAVSEncoder_External::OnSubtitle(const SStreamPacket& packet) {
  const SKmoProject& project = *m_pProject;
  const SKmoSlideshow& show = project.slideshows[static_cast<size_t>(m_nCurrentTitle)];
  HIMAGE picture = RenderSubtitlePicture(project.iFrameWidth, project.iFrameHeight, project.dSubtitlesBorder,
                                         packet.texts[0].c_str(), packet.texts[1].c_str(), packet.texts[2].c_str(),
                                         show.titleParams, show.subtitleParams, 1.0);
  if (!picture) {
    Fail(L"A subtitle picture could not be made");
    return S_OK;
  }
  // Numbers follow the order of arrival and start at 0 for each title, as BeginTitle resets the
  // counter.
  const std::wstring path = SubtitlePicturePath(show.workPaths[KS_SUBTITLE_IMAGES], m_nSubtitlePictures++);
  KIMSaveImageW(picture, path.c_str(), kPngFormat, 0, 0, nullptr);
  KIMDeleteImage(picture);
  return S_OK;
}

// Closes the encoder's input and waits while it still writes its output; a encoder that
// writes nothing for a long time is ended, which fails the title.
bool CKmoAVSEncoder_External::FinishVideo() {
  // Closing the input is what tells mpeg2enc that the title is complete; without it the wait below
  // would end only through the silence limit.
  if (m_nVideoInput >= 0) close(m_nVideoInput);
  m_nVideoInput = -1;
  if (!m_VideoEncoder.Started()) return false;
  const std::wstring& video = m_pProject->slideshows[static_cast<size_t>(m_nCurrentTitle)].workPaths[KS_VIDEO];
  long long size = FileSize(video);
  auto last_growth = std::chrono::steady_clock::now();
  while (!m_VideoEncoder.Wait(200)) {
    const long long now_size = FileSize(video);
    // The first size may be -1, so the file's appearance counts as a sign of life too. If the last
    // change is seen at 40 seconds, the encoder is ended at the first check later than 55.
    if (now_size != size) {
      size = now_size;
      last_growth = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_growth > kEncoderSilence) {
      m_VideoEncoder.Kill();
      break;
    }
  }
  // Tested before the result, so that a cancelled run is not reported as a failure of mpeg2enc.
  if (StopRequested()) return false;
  if (!m_VideoEncoder.Succeeded() || FileSize(video) <= 0) {
    Fail(L"mpeg2enc failed: " + kp::Utf8ToWide(m_VideoEncoder.Description()));
    return false;
  }
  return true;
}

// The output path is only checked, not passed on: the caller must also name it in the arguments or
// supply it as output_fd. The wait has no limit, so callers look for a stop request between tools.
bool CKmoAVSEncoder_External::RunTool(const std::string& name, const std::vector<std::string>& arguments,
                                      const std::wstring& output, int input, int output_fd,
                                      const std::vector<std::string>& environment) {
  CKmoToolProcess tool;
  const std::string folder = Utf8(m_pProject->workPaths[KP_WORK_FOLDER]);
  const bool started = tool.Start(name, arguments, folder, input, output_fd, environment);
  std::fprintf(stderr, "%s\n", tool.Description().c_str());
  if (!started) {
    Fail(L"The program could not be started: " + kp::Utf8ToWide(tool.Description()));
    return false;
  }
  tool.Wait(-1);
  if (!tool.Succeeded() || FileSize(output) <= 0) {
    Fail(L"The program failed: " + kp::Utf8ToWide(tool.Description()));
    return false;
  }
  return true;
}

bool CKmoAVSEncoder_External::Multiplex() {
  const SKmoSlideshow& show = m_pProject->slideshows[static_cast<size_t>(m_nCurrentTitle)];
  NotifyStep(IDS_KMO_MULTIPLEXING);
  const bool done = RunTool("mplex",
                            {"-f", "8", "-S", "0", "-M", "-V", "-o", Utf8(show.workPaths[KS_MULTIPLEXED]),
                             Utf8(show.workPaths[KS_AUDIO]), Utf8(show.workPaths[KS_VIDEO])},
                            show.workPaths[KS_MULTIPLEXED]);
  // The inputs are deleted whether or not mplex succeeded. Both must be complete before the call,
  // which EndTitle ensures by closing the sound and the video first.
  Delete(show.workPaths[KS_AUDIO]);
  Delete(show.workPaths[KS_AUDIO] + L".cfg");
  Delete(show.workPaths[KS_VIDEO]);
  return done;
}

bool CKmoAVSEncoder_External::AddSubpictures() {
  const SKmoSlideshow& show = m_pProject->slideshows[static_cast<size_t>(m_nCurrentTitle)];
  NotifyStep(IDS_KMO_SUBPICTURES);
  // spumux reads the multiplexed file and writes the subtitled one through its standard
  // streams, which are the files themselves.
  const int input = open(Utf8(show.workPaths[KS_MULTIPLEXED]).c_str(), O_RDONLY | O_CLOEXEC);
  // O_TRUNC empties a file left from an earlier build, so the size check in RunTool can't mistake
  // old content for new output.
  const int output = open(Utf8(show.workPaths[KS_SUBTITLED]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool done = false;
  if (input >= 0 && output >= 0) {
    done = RunTool("spumux", {Utf8(show.workPaths[KS_SUBTITLES_XML])}, show.workPaths[KS_SUBTITLED], input, output,
                   {m_pProject->eNorm == kPal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC"});
  } else {
    Fail(L"The multiplexed title could not be opened");
  }
  if (input >= 0) close(input);
  if (output >= 0) close(output);
  Delete(show.workPaths[KS_MULTIPLEXED]);
  Delete(show.workPaths[KS_SUBTITLES_XML]);
  // Goes by the number of images, not of pictures written: 12 images give the numbers 0 to 11, and
  // a number without a file is passed over.
  for (int k = 0; k < static_cast<int>(show.images.size()); ++k)
    Delete(SubtitlePicturePath(show.workPaths[KS_SUBTITLE_IMAGES], k));
  return done;
}

HRESULT CKmoAVSEncoder_External::EndTitle() {
  CloseAudio();
  const bool video = FinishVideo();
  // Each step needs the file of the one before, so the chain breaks at the first that fails. The
  // result is S_OK even so, because the failure has already been reported through Fail.
  if (video && !StopRequested() && Multiplex() && !StopRequested()) AddSubpictures();
  return S_OK;
}

HRESULT CKmoAVSEncoder_External::EndDisc() {
  if (StopRequested()) return S_OK;
  const SKmoProject& project = *m_pProject;
  const std::wstring& dvd = project.workPaths[KP_DVD_FOLDER];
  // A folder that is already there is fine, so the result is not looked at.
  mkdir(Utf8(dvd).c_str(), 0755);
  NotifyText(KmoLoadText(IDS_KMO_AUTHORING).c_str());
  if (!RunTool("dvdauthor", {"-o", Utf8(dvd), "-x", Utf8(project.workPaths[KP_AUTHORING_XML])},
               dvd + L"/VIDEO_TS/VIDEO_TS.IFO", -1, -1,
               {project.eNorm == kPal ? "VIDEO_FORMAT=PAL" : "VIDEO_FORMAT=NTSC"}))
    return S_OK;
  const int count = std::clamp(project.iSlideshowCount, 0, kKmoSlideshowSlots);
  // The same slots that Run encoded. The files go only after dvdauthor has succeeded, since it
  // reads them; after a failure they stay in the work folder.
  for (int k = 0; k <= kKmoMenuSlot; ++k)
    if (k < count || k == kKmoMenuSlot) Delete(project.slideshows[static_cast<size_t>(k)].workPaths[KS_SUBTITLED]);
  for (KmoProjectPath path : {KP_AUTHORING_XML, KP_MENU_IMAGE, KP_MENU_HIGHLIGHT}) Delete(project.workPaths[path]);
  return S_OK;
}

bool CKmoAVSEncoder_External_MPEG2ENC::StartVideoEncoder(CKmoToolProcess& process, int input) {
  const std::wstring& video = m_pProject->slideshows[static_cast<size_t>(m_nCurrentTitle)].workPaths[KS_VIDEO];
  const std::vector<std::string> arguments = BuildVideoEncoderArguments(*m_pProject, video);
  const bool started = process.Start("mpeg2enc", arguments, {}, input);
  std::fprintf(stderr, "%s\n", process.Description().c_str());
  return started;
}

void SetBuildPaths(SKmoProject& project, const std::wstring& folder) {
  // The names stand in the order of the path constants that index workPaths, and so do those in
  // slot below. A new constant needs its name at the same position. The first name is empty, which
  // makes that path the work folder itself.
  const wchar_t* const own[] = {L"", L"/DVD", L"/dvd.xml", L"/menuImage.png", L"/menuHighlight.png", L"/log.txt"};
  for (int k = 0; k < kKmoWorkPaths; ++k) project.workPaths[static_cast<size_t>(k)] = folder + own[k];
  const wchar_t* const slot[] = {L"audio.m2a", L"video.m2v", L"subtitles.xml", L"subtitle%04d.png", L"mplexed.mpg",
                                 L"spumuxed.mpg"};
  const int count = std::clamp(project.iSlideshowCount, 0, kKmoSlideshowSlots);
  for (int s = 0; s <= kKmoMenuSlot; ++s) {
    // Slots past the count keep the paths they had.
    if (s >= count && s != kKmoMenuSlot) continue;
    // With the folder "/work", slot 3 gets "/work/03-video.m2v" and the menu
    // "/work/menu-video.m2v", so the titles can share one folder.
    const std::wstring prefix = s == kKmoMenuSlot ? L"/menu-" : kp::FormatW(L"/%02d-", s);
    for (int k = 0; k < kKmoWorkPaths; ++k)
      project.slideshows[static_cast<size_t>(s)].workPaths[static_cast<size_t>(k)] = folder + prefix + slot[k];
  }
}
