// SPDX-License-Identifier: GPL-3.0-or-later
// A voice note in memory: its samples in a PCM working format, the format of its file and
// the text chunks of its RIFF lists; read from and written to RIFF WAVE streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/win/types.h"
#include "platform/win/wave_format.h"

struct tagSTREAMCB;

class CWaveFileText {
 public:
  // A sub-chunk of a LIST chunk: text for the known ids, bytes for the others.
  struct TextChunk {
    std::string id;  // four characters
    std::string text;
    int32_t binary_length = 0;  // greater than 0 when the content is kept as bytes
    std::unique_ptr<BYTE[]> binary;
  };
  using ChunkList = std::vector<std::unique_ptr<TextChunk>>;

  CWaveFileText();
  ~CWaveFileText();
  CWaveFileText(const CWaveFileText&) = delete;
  CWaveFileText& operator=(const CWaveFileText&) = delete;

  // Silence of `milliseconds` in 16-bit PCM with the channels and rate of `format`, which is
  // kept (with its extra bytes) as the file format. 0 while busy or when memory fails.
  BOOL CreateEmpty(const WAVEFORMATEX* format, int milliseconds);
  // Reads a RIFF WAVE stream from its position; any other stream goes to ReadWithDirectShow.
  // Each chunk is bounded by the bytes left in the stream. 1 when a sound was loaded.
  BOOL Read(tagSTREAMCB* stream);
  // Reads a sound file of another kind by the stream's name, decoded to 16-bit PCM of the
  // file's rate and channels (within the sound layer's caps on length and bytes), which
  // becomes both the file format and the working format. 0 for a stream without a name, a
  // file that does not decode or decodes to nothing, or while busy; the sound is then kept.
  BOOL ReadWithDirectShow(tagSTREAMCB* stream);
  // Writes the sound as a RIFF WAVE file in the save format of the compressed flag. The
  // samples are converted before any byte is written: when that fails, nothing is written.
  // 1, or 0 without a stream or samples, when the conversion fails or a write falls short.
  BOOL Write(tagSTREAMCB* stream);
  // Converts the samples to PCM with these channels, rate and bits; 0 (nothing changed) when
  // the conversion fails or while busy.
  BOOL ChangeFormat(int channels, int rate, int bits);
  // Decodes the samples from the file format to 16-bit PCM with its channels and rate. On
  // failure the samples become zero bytes and 0 is returned; 0 while busy.
  BOOL DecodeToPcm16();
  // The file format becomes the working format, made IMA ADPCM when `compressed`.
  void PrepareSaveFormat(BOOL compressed);
  // Milliseconds that `bytes` of samples last (the whole buffer for 0 or less); 0 without a
  // byte rate.
  int GetDurationMs(int32_t bytes) const;

  // For the sound thread: marks the sound busy and hands out the samples.
  BYTE* LockData(int32_t* length);
  void UnlockData();
  // Takes ownership of a new sample buffer (allocated with new[]); 0 for a null buffer, a
  // length of 0 or less, or while busy.
  BOOL SetData(BYTE* buffer, int32_t length);

  // Draws the samples as a green min-max curve into a width × height area.
  void DrawWaveform(HDC dc, int width, int height) const;

  // Adds the sub-chunks of a LIST body of type "INFO" or "exif" to the INFO list.
  void ParseList(const BYTE* body, int32_t length);
  // Appends a chunk to `list`; ignored for null content or a length of 0 or less.
  static void AddChunk(ChunkList& list, const char* id, const BYTE* content, int32_t length);

  ChunkList& InfoChunks() { return info_chunks_; }
  ChunkList& ExifChunks() { return exif_chunks_; }
  const WAVEFORMATEX* FileFormat() const;
  const WAVEFORMATEX& WorkingFormat() const { return working_format_; }
  const BYTE* Data() const { return data_.get(); }
  int32_t DataLength() const { return data_length_; }
  bool IsBusy() const { return busy_; }
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool IsCompressed() const { return compressed_; }
  void SetCompressed(bool compressed) { compressed_ = compressed; }

 private:
  void Clear();
  void SetFileFormat(const WAVEFORMATEX& format, const BYTE* extra, size_t extra_size);
  void SetPcmWorkingFormat(int channels, int rate, int bits);
  bool ReadChunks(tagSTREAMCB* stream, uint64_t stream_end);

  std::unique_ptr<BYTE[]> data_;
  int32_t data_length_ = 0;
  ChunkList info_chunks_;
  ChunkList exif_chunks_;
  std::vector<BYTE> file_format_;  // a WAVEFORMATEX and its extra bytes; empty for none
  WAVEFORMATEX working_format_{};
  bool busy_ = false;
  bool modified_ = false;
  bool compressed_ = false;
};
