// SPDX-License-Identifier: GPL-3.0-or-later
// The disc encoder: a worker that turns a project into a DVD-Video folder, title by title and
// then the menu. For each, three producers (video, sound, subtitles) write timed packets into
// three pipes; the encoder hands the packets on in time order: frames as a YUV4MPEG2 stream to
// mpeg2enc, sound to its own MPEG-1 layer II encoder, subtitles as pictures. A complete title
// is multiplexed by mplex and given its subpictures by spumux; after the menu dvdauthor builds
// the folder. Every tool's end is checked: a tool that cannot start, fails or leaves no output
// stops the run as a failure, whose reason is the last text notified.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "kmo/engine/audio_graph.h"
#include "kmo/engine/kmo_video_graph.h"
#include "kmo/engine/subtitles_graph.h"
#include "kmo/engine/tool_process.h"

// Texts of the steps, from the language module; the last three take the slideshow's name.
constexpr UINT IDS_KMO_AUTHORING = 31879;
constexpr UINT IDS_KMO_MULTIPLEXING = 31880;
constexpr UINT IDS_KMO_ENCODING = 31881;
constexpr UINT IDS_KMO_SUBPICTURES = 31882;

// One producer's pipe: the producer writes, the encoder reads.
struct SStreamPipe {
  HANDLE hWrite = nullptr;
  HANDLE hRead = nullptr;

  // A new pipe (ends held before are closed). E_FAIL when none can be made.
  HRESULT Create();
  // Reads and drops what is waiting until nothing more comes, so that a writer can finish.
  void Drain();
  void CloseWrite();
  void Close();
};

// One packet read from a pipe, as it is handed on.
struct SStreamPacket {
  double dTime = 0;
  double dEnd = 0;      // subtitles
  int nFirstFrame = 0;  // video
  std::vector<char> data;
  std::wstring texts[3];  // subtitles: information path, title, subtitle
};

// The YUV4MPEG2 stream header of the project's frames: interlaced PAL top field first, other
// interlaced norms bottom field first.
std::string BuildStreamHeader(const SKmoProject& project);
// mpeg2enc's arguments for the title's video file.
std::vector<std::string> BuildVideoEncoderArguments(const SKmoProject& project, const std::wstring& video);

class CKmoAVSEncoder : public CKmoStatedObject {
 public:
  CKmoAVSEncoder() = default;
  ~CKmoAVSEncoder() override;

  void SetProject(SKmoProject* project) { m_pProject = project; }
  // Stops the three producers without waiting, then the run.
  HRESULT Stop() override;
  // Stop; with wait, returns once the run has ended (S_OK, else E_FAIL).
  HRESULT StopAndWait(BOOL wait);
  HRESULT Run() override;

  // The length of the title being encoded: the whole of the progress.
  double GetTitleLength() const { return m_dTitleLength.load(); }
  // Nonzero once a failure (not a cancel) stopped the run.
  BOOL Failed() const { return m_bFailed.load(); }
  int GetCurrentTitle() const { return m_nCurrentTitle; }

 protected:
  virtual HRESULT Prepare(SKmoProject& project) = 0;
  virtual HRESULT BeginTitle(int title);
  virtual void PumpStreams();
  virtual HRESULT OnVideoFrame(const SStreamPacket& packet) = 0;
  virtual HRESULT OnAudioSamples(const SStreamPacket& packet) = 0;
  virtual HRESULT OnSubtitle(const SStreamPacket& packet) = 0;
  virtual HRESULT EndTitle() = 0;
  virtual HRESULT EndDisc() = 0;

  // Notifies the reason and stops the run as failed.
  void Fail(const std::wstring& reason);
  bool StopRequested() const;

  SKmoProject* m_pProject = nullptr;
  int m_nCurrentTitle = 0;

 private:
  void EncodeTitle(int title);
  bool StartProducers(int title);
  // What a producer's callback is given: the encoder, the stream and the producer's worker, set
  // before the producer starts (a worker's last notice may come after its graph is gone).
  struct SStreamCallback {
    CKmoAVSEncoder* encoder = nullptr;
    int stream = 0;
    std::atomic<CKmoStatedObject*> worker{nullptr};
  };
  static void OnStreamProgress(UINT code, UINT_PTR value, UINT_PTR user);

  std::atomic<double> m_dTitleLength{0};
  std::atomic<BOOL> m_bFailed{0};
  CKmoVideoGraph m_VideoGraph;
  CKmoAudioGraph m_AudioGraph;
  CKmoSubtitlesGraph m_SubtitlesGraph;
  SStreamPipe m_Pipes[3];
  std::atomic<double> m_dStreamProgress[3] = {0.0, 0.0, 0.0};
  SStreamCallback m_Callbacks[3];
};

class CKmoAVSEncoder_External : public CKmoAVSEncoder {
 public:
  ~CKmoAVSEncoder_External() override;

  // A test hook: each frame's bytes as they go to the video encoder.
  void (*m_pfnFrameHook)(const char* bytes, size_t size, void* user) = nullptr;
  void* m_pFrameHookUser = nullptr;

 protected:
  HRESULT Prepare(SKmoProject&) override { return S_OK; }
  HRESULT BeginTitle(int title) override;
  HRESULT OnVideoFrame(const SStreamPacket& packet) override;
  HRESULT OnAudioSamples(const SStreamPacket& packet) override;
  HRESULT OnSubtitle(const SStreamPacket& packet) override;
  HRESULT EndTitle() override;
  HRESULT EndDisc() override;
  // Starts the video encoder reading the stream from the given descriptor.
  virtual bool StartVideoEncoder(CKmoToolProcess& process, int input) = 0;

 private:
  bool PrepareMenu();
  void WriteScripts(int title);
  bool OpenAudio();
  void CloseAudio();
  bool FinishVideo();
  bool Multiplex();
  bool AddSubpictures();
  // Runs the tool to its end; false, as a failure with the tool's call, when it cannot start,
  // fails or leaves no non-empty output file.
  bool RunTool(const std::string& name, const std::vector<std::string>& arguments, const std::wstring& output,
               int input = -1, int output_fd = -1, const std::vector<std::string>& environment = {});
  void NotifyStep(UINT text);

  CKmoToolProcess m_VideoEncoder;
  int m_nVideoInput = -1;
  void* m_pTwolame = nullptr;
  int m_nAudioFile = -1;
  std::vector<unsigned char> m_AudioBuffer;
  int m_nSubtitlePictures = 0;
};

class CKmoAVSEncoder_External_MPEG2ENC : public CKmoAVSEncoder_External {
 protected:
  bool StartVideoEncoder(CKmoToolProcess& process, int input) override;
};

// The build paths of the project in the work folder: the folder, the disc folder, the
// authoring script, the menu's pictures and the log, then for each slideshow of the count
// ("00-...") and for the menu ("menu-...") its audio, video, subpicture script, subtitle
// pictures ("%04d" left for the number), multiplexed and subtitled files.
void SetBuildPaths(SKmoProject& project, const std::wstring& folder);
