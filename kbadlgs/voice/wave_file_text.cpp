// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/wave_file_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>

#include "kba/kim_streams.h"
#include "kbadlgs/voice/sound_conversion.h"
#include "klu/utils/byte_order.h"
#include "platform/media/decoder.h"
#include "platform/win/text.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr size_t kPcmFormatBytes = 16;  // the fields of a PCM "fmt " body, without the extra size
// Stream counts, seek offsets and data_length_ are signed 32-bit, so every larger size is refused
// or split against this limit before it is narrowed.
constexpr int32_t kMaxLength = std::numeric_limits<int32_t>::max();

// Sub-chunk ids kept as text; every other id is kept as bytes. Compared with case.
constexpr std::string_view kTextIds[] = {"INAM", "IGNR", "ICRD", "ICMT", "IART", "ICOP", "IARL", "ICMS", "ICRP", "IDIM",
                                         "IDPI", "IENG", "IKEY", "ILGT", "IMED", "IPLT", "IPRD", "ISBJ", "ISFT", "ISHP",
                                         "ISRC", "ISRF", "ITCH", "ever", "erel", "etim", "ecor", "emdl"};

bool IsTextId(std::string_view id) {
  return std::find(std::begin(kTextIds), std::end(kTextIds), id) != std::end(kTextIds);
}

// Reads exactly four bytes, so the caller must have that many. The cast to unsigned char keeps
// std::tolower defined for characters above 127.
bool SameIdIgnoringCase(const BYTE* bytes, const char* id) {
  for (int i = 0; i < 4; ++i)
    if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(id[i]))) return false;
  return true;
}

// Low byte first, whatever the machine's own order: 0x104 is stored as 04 01 00 00.
void StoreLe32(BYTE* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

void AppendLe32(Bytes& out, uint32_t value) {
  out.resize(out.size() + 4);
  StoreLe32(out.data() + out.size() - 4, value);
}

void AppendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// RIFF chunks start on even offsets. The pad byte follows an odd body but is not counted in that
// chunk's stored length.
void AppendPadTo2(Bytes& out, size_t length) {
  if (length & 1) out.push_back(0);
}

// A chunk id of exactly four characters, space-filled.
std::string_view FourCharacters(const std::string& id, char (&buffer)[4]) {
  // The returned view points into the caller's buffer, which must outlive it. An id of "AB"
  // becomes "AB" and two spaces; longer ids are cut to four characters.
  std::fill(std::begin(buffer), std::end(buffer), ' ');
  std::copy_n(id.begin(), std::min<size_t>(id.size(), 4), buffer);
  return {buffer, 4};
}

// "LIST", its length and body: the type, `lead` and every chunk with text as a sub-chunk of
// the text and a zero byte. Empty when no chunk has text.
Bytes BuildList(std::string_view type, std::string_view lead, const CWaveFileText::ChunkList& chunks) {
  Bytes body;
  AppendText(body, type);
  AppendText(body, lead);
  bool any_text = false;
  for (const auto& chunk : chunks) {
    // Going through c_str() ends the text at its first zero byte, so the length written below
    // always matches a single terminated string.
    const std::string_view text(chunk->text.c_str());
    // Chunks kept as bytes have no text, so they are left out of the written list too.
    if (text.empty()) continue;
    any_text = true;
    char id[4];
    AppendText(body, FourCharacters(chunk->id, id));
    // The length counts the closing zero but not the pad: "Hi" is stored with length 3 and takes 8
    // + 3 + 1 = 12 bytes in the body.
    AppendLe32(body, static_cast<uint32_t>(text.size() + 1));
    AppendText(body, text);
    body.push_back(0);
    AppendPadTo2(body, text.size() + 1);
  }
  if (!any_text) return {};
  Bytes list;
  AppendText(list, "LIST");
  // The body is always even here, as the type has 4 bytes, `lead` has 0 or 12 and each sub-chunk
  // is padded, so the list needs no pad of its own.
  AppendLe32(list, static_cast<uint32_t>(body.size()));
  list.insert(list.end(), body.begin(), body.end());
  return list;
}

// A PCM format record of the layout and depth.
WAVEFORMATEX PcmFormat(int channels, int rate, int bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = static_cast<WORD>(bits);
  // Bytes in one frame, a sample for each channel: 2 channels at 16 bits give 4, and at 22050 Hz
  // the next line gives 88200 bytes a second.
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

// The stream's calls, with counts bounded to what its 32-bit interface takes.
struct StreamCursor {
  tagSTREAMCB* stream;
  uint64_t end;

  uint64_t Position() const { return stream->tell(stream); }
  // A position past the end gives 0 instead of wrapping round to a huge unsigned count.
  uint64_t Left() const { return end > Position() ? end - Position() : 0; }
  // The count must already fit in int32_t; callers check it first. An error (negative result) is
  // reported as 0 bytes, the same as the end of the stream.
  size_t Read(void* buffer, size_t count) const {
    const int32_t got = stream->read(stream, buffer, static_cast<int32_t>(count));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  void Skip(uint64_t count) const {
    // Seeks in steps that fit a signed offset: 3000000000 bytes become one step of 2147483647 and
    // one of 852516353. Both uses of min must agree, or the loop would count a different distance
    // than it seeks.
    for (; count; count -= std::min<uint64_t>(count, kMaxLength))
      stream->seek(stream, static_cast<int32_t>(std::min<uint64_t>(count, kMaxLength)), SEEK_CUR);
  }
};

}  // namespace

CWaveFileText::CWaveFileText() = default;
CWaveFileText::~CWaveFileText() = default;

// Leaves busy_ and compressed_ alone; the two read methods set compressed_ themselves after
// calling this.
void CWaveFileText::Clear() {
  data_.reset();
  data_length_ = 0;
  info_chunks_.clear();
  exif_chunks_.clear();
  file_format_.clear();
  working_format_ = {};
}

// The pointer looks into file_format_, so it must not be kept across SetFileFormat, Clear or a new
// load.
const WAVEFORMATEX* CWaveFileText::FileFormat() const {
  return file_format_.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(file_format_.data());
}

// Stores the header and its extra bytes as one block, with cbSize rewritten to match. Neither
// argument may point into file_format_, because assign overwrites that before anything is copied.
void CWaveFileText::SetFileFormat(const WAVEFORMATEX& format, const BYTE* extra, size_t extra_size) {
  file_format_.assign(sizeof format + extra_size, 0);
  WAVEFORMATEX header = format;
  header.cbSize = static_cast<WORD>(extra_size);
  std::memcpy(file_format_.data(), &header, sizeof header);
  if (extra_size) std::memcpy(file_format_.data() + sizeof header, extra, extra_size);
}

void CWaveFileText::SetPcmWorkingFormat(int channels, int rate, int bits) {
  working_format_ = PcmFormat(channels, rate, bits);
}

// The caller's record must be followed in memory by cbSize extra bytes, which are copied as well.
// The file format may be compressed, but the samples held here are 16-bit PCM. Zero milliseconds
// succeeds with an empty buffer, which Write refuses until samples are set.
BOOL CWaveFileText::CreateEmpty(const WAVEFORMATEX* format, int milliseconds) {
  if (busy_ || !format || milliseconds < 0) return FALSE;
  try {
    Clear();
    SetFileFormat(*format, reinterpret_cast<const BYTE*>(format + 1), format->cbSize);
    SetPcmWorkingFormat(format->nChannels, static_cast<int>(format->nSamplesPerSec), 16);
    const uint64_t block = working_format_.nBlockAlign;
    // Multiplied in 64 bits before dividing. For 16-bit mono at 22050 Hz, 15 ms is 44100 * 15 /
    // 1000 = 661 bytes, and the next step trims it to 660 so that no sample is split.
    uint64_t bytes = uint64_t{working_format_.nAvgBytesPerSec} * static_cast<uint64_t>(milliseconds) / 1000;
    if (block) bytes -= bytes % block;  // whole frames only
    if (bytes > static_cast<uint64_t>(kMaxLength)) return FALSE;
    // The trailing parentheses zero the buffer, which is silence in 16-bit PCM.
    data_.reset(new BYTE[bytes]());
    data_length_ = static_cast<int32_t>(bytes);
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL CWaveFileText::Read(tagSTREAMCB* stream) {
  if (busy_ || !stream) return FALSE;
  const uint32_t start = stream->tell(stream);
  if (start > static_cast<uint32_t>(kMaxLength)) return FALSE;
  // Holds the 12-byte RIFF header and the 8-byte head of the format chunk, whose length sits at
  // offset 16.
  BYTE header[20];
  const int32_t got = stream->read(stream, header, sizeof header);
  if (got < 4 || !SameIdIgnoringCase(header, "RIFF")) {
    // The stream goes back to where the caller had it before the fallback, which opens the sound
    // by the stream's name and does not read from the stream.
    stream->seek(stream, static_cast<int32_t>(start), SEEK_SET);
    return ReadWithDirectShow(stream);
  }
  if (got < static_cast<int32_t>(sizeof header) || !SameIdIgnoringCase(header + 8, "WAVE")) return FALSE;
  const uint32_t here = stream->tell(stream);
  // The end is measured by seeking; the length in the RIFF header is not used. The position must
  // then be restored, since the format body comes next.
  stream->seek(stream, 0, SEEK_END);
  const uint64_t end = stream->tell(stream);
  stream->seek(stream, static_cast<int32_t>(here), SEEK_SET);
  try {
    // Everything is read into a new sound first, so a failed read leaves this one as it was.
    CWaveFileText loaded;
    // Rounds up to even to take in the pad byte. The sum is done in 64 bits so that a length of
    // 0xFFFFFFFF cannot wrap to 0 and pass the checks.
    const uint64_t fmt_length = (uint64_t{LoadLE32(header + 16)} + 1) & ~uint64_t{1};
    const StreamCursor cursor{stream, end};
    if (fmt_length < kPcmFormatBytes || fmt_length > cursor.Left() ||
        fmt_length > sizeof(WAVEFORMATEX) + std::numeric_limits<WORD>::max())
      return FALSE;
    Bytes fmt(fmt_length);
    if (cursor.Read(fmt.data(), fmt.size()) != fmt.size()) return FALSE;
    WAVEFORMATEX format{};
    // Copies only the 16 common bytes. A plain PCM body ends there, and cbSize is set by
    // SetFileFormat from the bytes really present.
    std::memcpy(&format, fmt.data(), kPcmFormatBytes);
    // WAVEFORMATEX has 18 bytes, so a 16-byte body gives 0 extra bytes and a 20-byte body gives 2.
    const size_t extra = fmt.size() > sizeof format ? fmt.size() - sizeof format : 0;
    loaded.SetFileFormat(format, fmt.data() + sizeof format, extra);
    if (!loaded.ReadChunks(stream, end)) return FALSE;
    Clear();
    data_ = std::move(loaded.data_);
    data_length_ = loaded.data_length_;
    info_chunks_ = std::move(loaded.info_chunks_);
    exif_chunks_ = std::move(loaded.exif_chunks_);
    file_format_ = std::move(loaded.file_format_);
    working_format_ = loaded.working_format_;
    compressed_ = loaded.compressed_;
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

// The chunks after "fmt ", up to the end of the stream; true when samples were loaded.
bool CWaveFileText::ReadChunks(tagSTREAMCB* stream, uint64_t stream_end) {
  const StreamCursor cursor{stream, stream_end};
  for (;;) {
    BYTE header[8];
    const size_t got = cursor.Read(header, sizeof header);
    if (got == 0) break;
    // One to seven stray bytes after the last chunk fail the whole load, unlike a clean end.
    if (got < sizeof header) return false;
    const uint64_t length = LoadLE32(header + 4);
    const uint64_t padded = (length + 1) & ~uint64_t{1};
    const uint64_t left = cursor.Left();
    if (SameIdIgnoringCase(header, "data")) {
      // The chunk's own bytes must all be there; only its pad byte may be missing.
      if (length > left || length > static_cast<uint64_t>(kMaxLength)) return false;
      // A later "data" chunk replaces the samples of an earlier one.
      data_.reset(new BYTE[length]);
      data_length_ = static_cast<int32_t>(length);
      if (cursor.Read(data_.get(), length) != length) return false;
      if (padded > length && left > length) cursor.Skip(1);
      const WAVEFORMATEX& file = *FileFormat();
      // FileFormat() must be set before this point. PCM samples keep the file's own depth as the
      // working format; any other kind is decoded to 16 bits, and compressed_ makes Write compress
      // it again.
      if (file.wFormatTag == WAVE_FORMAT_PCM) {
        SetPcmWorkingFormat(file.nChannels, static_cast<int>(file.nSamplesPerSec), file.wBitsPerSample);
      } else {
        compressed_ = true;
        if (!DecodeToPcm16()) return false;
      }
    } else if (SameIdIgnoringCase(header, "LIST") && padded <= static_cast<uint64_t>(kMaxLength)) {
      Bytes body(std::min(padded, left));
      const size_t read = cursor.Read(body.data(), body.size());
      // Passes on only bytes that were read and belong to the list, so a cut-off list is still
      // parsed and the pad byte is not taken for content.
      ParseList(body.data(), static_cast<int32_t>(std::min<uint64_t>(read, length)));
    } else {
      if (padded > left) break;  // a chunk running past the end ends the file
      cursor.Skip(padded);
    }
  }
  return data_ != nullptr && data_length_ > 0;
}

BOOL CWaveFileText::ReadWithDirectShow(tagSTREAMCB* stream) {
  if (busy_ || !stream || !stream->name || !stream->name[0]) return FALSE;
  try {
    kp::media::DecodedSound decoded;
    const std::string path = kp::WideToUtf8(stream->name);
    if (kp::media::DecodeFile(path, kp::media::DecodeLimits{}, &decoded) != kp::media::Status::kOk) return FALSE;
    if (decoded.samples.empty() || decoded.samples.size() > static_cast<size_t>(kMaxLength)) return FALSE;
    // Samples are copied before Clear, so a failed decode or a failed allocation here leaves the
    // current sound as it was.
    std::unique_ptr<BYTE[]> samples(new BYTE[decoded.samples.size()]);
    std::memcpy(samples.get(), decoded.samples.data(), decoded.samples.size());
    // The decoder hands out 16-bit PCM: that is both the file format and the working format.
    Clear();
    SetPcmWorkingFormat(decoded.format.channels, static_cast<int>(decoded.format.rate), decoded.format.bits);
    SetFileFormat(working_format_, nullptr, 0);
    data_ = std::move(samples);
    data_length_ = static_cast<int32_t>(decoded.samples.size());
    compressed_ = false;
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

void CWaveFileText::ParseList(const BYTE* body, int32_t length) {
  if (!body || length < 4) return;
  if (!SameIdIgnoringCase(body, "INFO") && !SameIdIgnoringCase(body, "exif")) return;
  const uint64_t size = static_cast<uint64_t>(length);
  uint64_t offset = 4;
  // Needs a sub-chunk header and at least one byte of content. Thanks to this test the subtraction
  // on the check below cannot go under zero.
  while (offset + 8 < size) {
    const uint64_t chunk_length = LoadLE32(body + offset + 4);
    if (chunk_length > size - offset - 8) break;
    AddChunk(info_chunks_, reinterpret_cast<const char*>(body + offset), body + offset + 8,
             static_cast<int32_t>(chunk_length));
    // A 5-byte content moves the offset by 8 + 6 = 14, over its pad byte.
    offset += 8 + ((chunk_length + 1) & ~uint64_t{1});
  }
}

void CWaveFileText::AddChunk(ChunkList& list, const char* id, const BYTE* content, int32_t length) {
  if (!id || !content || length <= 0) return;
  auto chunk = std::make_unique<TextChunk>();
  // The id is not zero-terminated in the file, so exactly four characters are taken.
  chunk->id.assign(id, 4);
  if (IsTextId(chunk->id)) {
    // Text ends at its first zero byte, or takes the full length when there is none. Repeated ids
    // are not merged; each becomes its own entry.
    const BYTE* zero = static_cast<const BYTE*>(std::memchr(content, 0, static_cast<size_t>(length)));
    chunk->text.assign(reinterpret_cast<const char*>(content), zero ? zero - content : length);
  } else {
    chunk->binary.reset(new BYTE[length]);
    std::memcpy(chunk->binary.get(), content, static_cast<size_t>(length));
    chunk->binary_length = length;
  }
  list.push_back(std::move(chunk));
}

// Keeps the file's channels and rate and changes only the depth and coding. On failure the buffer
// keeps its length but is zeroed, so it plays as silence rather than as raw compressed bytes.
BOOL CWaveFileText::DecodeToPcm16() {
  if (busy_ || !FileFormat() || !data_) return FALSE;
  const WAVEFORMATEX& file = *FileFormat();
  const WAVEFORMATEX pcm = PcmFormat(file.nChannels, static_cast<int>(file.nSamplesPerSec), 16);
  BYTE* decoded = nullptr;
  int32_t decoded_length = 0;
  if (!AcmConvertBuffer(&file, &pcm, data_.get(), data_length_, &decoded, &decoded_length)) {
    std::fill_n(data_.get(), data_length_, BYTE{0});
    return FALSE;
  }
  data_.reset(decoded);
  data_length_ = decoded_length;
  working_format_ = pcm;
  return TRUE;
}

// Members change only after the conversion succeeds. The file format is left as it is, because
// PrepareSaveFormat derives it afresh from the working format when the sound is written.
BOOL CWaveFileText::ChangeFormat(int channels, int rate, int bits) {
  if (busy_ || !data_ || channels <= 0 || rate <= 0 || bits <= 0) return FALSE;
  const WAVEFORMATEX from = working_format_;
  const WAVEFORMATEX target = PcmFormat(channels, rate, bits);
  BYTE* converted = nullptr;
  int32_t converted_length = 0;
  if (!AcmConvertBuffer(&from, &target, data_.get(), data_length_, &converted, &converted_length)) return FALSE;
  data_.reset(converted);
  data_length_ = converted_length;
  working_format_ = target;
  return TRUE;
}

void CWaveFileText::PrepareSaveFormat(BOOL compressed) {
  if (!compressed) {
    SetFileFormat(working_format_, nullptr, 0);
    return;
  }
  WAVEFORMATEX format = working_format_;
  const uint64_t channels = format.nChannels;
  // Mono at 22050 Hz gives 256 * 1 * 2 = 512 bytes a block. Rates below 11025 divide to 0, which
  // max raises to 1.
  const uint64_t block_align = 256 * channels * std::max<uint64_t>(1, format.nSamplesPerSec / 11025);
  // A block that the record cannot hold is left 0, which no conversion accepts.
  const bool fits = channels > 0 && block_align <= std::numeric_limits<WORD>::max();
  // Each block opens with 4 bytes per channel that hold one sample, and the rest is 4 bits a
  // sample: (512 - 4) * 8 / 4 + 1 = 1017. The average rate below is then 512 * 22050 / 1017 =
  // 11100.
  const uint64_t samples_per_block = fits ? (block_align - 4 * channels) * 8 / (4 * channels) + 1 : 0;
  format.wFormatTag = WAVE_FORMAT_IMA_ADPCM;
  format.wBitsPerSample = 4;
  format.nBlockAlign = fits ? static_cast<WORD>(block_align) : 0;
  format.nAvgBytesPerSec = fits ? static_cast<DWORD>(block_align * format.nSamplesPerSec / samples_per_block) : 0;
  const WORD extra = static_cast<WORD>(samples_per_block);
  // The samples per block go after the header as the format's two extra bytes, low byte first:
  // 1017 becomes F9 03.
  const BYTE extra_bytes[2] = {static_cast<BYTE>(extra), static_cast<BYTE>(extra >> 8)};
  SetFileFormat(format, extra_bytes, sizeof extra_bytes);
}

// Builds the whole file in memory and hands it over in one write, so a failed conversion or an
// oversized file puts nothing in the stream. The file format is replaced first, even if a later
// step fails.
BOOL CWaveFileText::Write(tagSTREAMCB* stream) {
  if (!stream || !data_ || data_length_ <= 0) return FALSE;
  try {
    PrepareSaveFormat(compressed_);
    const Bytes info = BuildList("INFO", "", info_chunks_);
    // The lead is a ready-made sub-chunk: id, length 4 and four digits. The literal is split so
    // the digits are not read as part of the last \0 escape, and the explicit 12 is needed because
    // the zeros would otherwise end the view.
    const Bytes exif = BuildList("exif",
                                 std::string_view("ever\x04\0\0\0"
                                                  "0200",
                                                  12),
                                 exif_chunks_);
    BYTE* converted = nullptr;
    int32_t converted_length = 0;
    if (!AcmConvertBuffer(&working_format_, FileFormat(), data_.get(), data_length_, &converted, &converted_length))
      return FALSE;
    // Takes over the converted buffer at once, so it is freed if growing the file throws.
    const std::unique_ptr<BYTE[]> samples(converted);

    const WAVEFORMATEX& format = *FileFormat();
    const bool pcm = format.wFormatTag == WAVE_FORMAT_PCM;
    // PCM is written without cbSize; the compressed record goes out whole, 18 + 2 = 20 bytes.
    const size_t fmt_length = pcm ? kPcmFormatBytes : file_format_.size();
    Bytes file;
    AppendText(file, "RIFF");
    AppendLe32(file, 0);  // filled in below
    AppendText(file, "WAVEfmt ");
    AppendLe32(file, static_cast<uint32_t>(fmt_length));
    file.insert(file.end(), file_format_.begin(), file_format_.begin() + fmt_length);
    AppendPadTo2(file, fmt_length);
    if (!pcm) {
      AppendText(file, "fact");
      AppendLe32(file, 4);
      const uint32_t block = working_format_.nBlockAlign;
      // Counts frames of the uncompressed sound: 44100 bytes of 16-bit mono give 22050.
      AppendLe32(file, block ? static_cast<uint32_t>(data_length_) / block : 0);
    }
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), exif.begin(), exif.end());
    AppendText(file, "data");
    AppendLe32(file, static_cast<uint32_t>(converted_length));
    file.insert(file.end(), samples.get(), samples.get() + converted_length);
    AppendPadTo2(file, static_cast<size_t>(converted_length));
    // Must precede the casts below, which would otherwise cut the size.
    if (file.size() > static_cast<size_t>(kMaxLength)) return FALSE;
    // The RIFF length leaves out its own id and length field, hence 8 less than the file.
    StoreLe32(file.data() + 4, static_cast<uint32_t>(file.size() - 8));
    const int32_t size = static_cast<int32_t>(file.size());
    return stream->write(stream, file.data(), size) == size;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

// Zero or less means the whole sound, so position 0 yields the full duration. Working in double
// avoids overflow in the product: 22050 bytes at 44100 a second give 500 ms.
int CWaveFileText::GetDurationMs(int32_t bytes) const {
  if (working_format_.nAvgBytesPerSec == 0) return 0;
  if (bytes <= 0) bytes = data_length_;
  return static_cast<int>(static_cast<double>(bytes) * 1000.0 / working_format_.nAvgBytesPerSec);
}

// Marks the sound busy, which makes loading, format changes and SetData refuse, so the returned
// pointer stays valid until UnlockData. The sound still owns the buffer. The mark is a flag, not a
// count: one unlock ends any number of locks.
BYTE* CWaveFileText::LockData(int32_t* length) {
  busy_ = true;
  if (length) *length = data_length_;
  return data_.get();
}

void CWaveFileText::UnlockData() { busy_ = false; }

// Takes ownership only when it returns TRUE; after FALSE the caller must still free the buffer. It
// must come from new[] and hold samples in the current working format, since nothing is converted
// here.
BOOL CWaveFileText::SetData(BYTE* buffer, int32_t length) {
  if (busy_ || !buffer || length <= 0) return FALSE;
  data_.reset(buffer);
  data_length_ = length;
  return TRUE;
}
