// SPDX-License-Identifier: GPL-3.0-or-later
// The sound object on hand-made RIFF bytes: reading with each chunk bounded, the text lists,
// the save formats, writing and its failures, and the busy flag.

#include "kbadlgs/voice/wave_file_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "kbadlgs/voice/tests/memory_stream.h"
#include "kbadlgs/voice/tests/wave_test_support.h"

namespace {

using kbadlgs_test::Chunk;
using kbadlgs_test::FindChunk;
using kbadlgs_test::Le16;
using kbadlgs_test::Le32;
using kbadlgs_test::MemoryStream;
using kbadlgs_test::PcmFormat;
using kbadlgs_test::RiffWave;

BOOL ReadBytes(CWaveFileText& sound, const std::string& bytes) {
  MemoryStream stream(bytes);
  return sound.Read(stream.Record());
}

std::string Written(CWaveFileText& sound) {
  MemoryStream stream;
  EXPECT_TRUE(sound.Write(stream.Record()));
  return stream.Bytes();
}

std::string DataOf(const CWaveFileText& sound) {
  return std::string(reinterpret_cast<const char*>(sound.Data()), sound.DataLength());
}

// The samples 1, 32767, -32768 and 16, little-endian. The length 8 is given because a plain
// literal would end at its first zero byte.
const std::string kFourSamples = std::string("\x01\x00\xff\x7f\x00\x80\x10\x00", 8);

TEST(WaveRead, PcmFileWithPlainFormatChunkAndUnknownChunks) {
  CWaveFileText sound;
  // The 3-byte "junk" body is followed by a pad byte; a reader that skipped it without the pad
  // would be one byte off and miss the data chunk.
  ASSERT_TRUE(ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(2, 22050, 16)) + Chunk("junk", "abc") +
                                        Chunk("fact", Le32(2)) + Chunk("data", kFourSamples))));
  ASSERT_NE(sound.FileFormat(), nullptr);
  EXPECT_EQ(sound.FileFormat()->cbSize, 0);
  EXPECT_EQ(sound.FileFormat()->nSamplesPerSec, 22050u);
  const WAVEFORMATEX& working = sound.WorkingFormat();
  EXPECT_EQ(working.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(working.nChannels, 2);
  EXPECT_EQ(working.nBlockAlign, 4);
  EXPECT_EQ(working.nAvgBytesPerSec, 88200u);
  EXPECT_FALSE(sound.IsCompressed());
  EXPECT_EQ(DataOf(sound), kFourSamples);
}

TEST(WaveRead, OddDataChunkAtTheEndWithoutItsPadByte) {
  CWaveFileText sound;
  // Put together by hand, as Chunk would add the pad byte. The RIFF length does not count it
  // either, so the 3 bytes are the true end of the file.
  ASSERT_TRUE(ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 8)) + "data" + Le32(3) + "\x80\x81\x82")));
  EXPECT_EQ(DataOf(sound), "\x80\x81\x82");
}

TEST(WaveRead, RefusesMalformedFilesAndKeepsTheSoundItHad) {
  const std::string fmt = Chunk("fmt ", PcmFormat(1, 8000, 8));
  // Chunk's third argument writes a false length over an intact body. "data one byte short"
  // differs from a missing pad byte: a sample byte itself is absent. The last case is one whole
  // block of 4 + 252 bytes whose header gives step index 0x59 = 89, one past the end of the IMA
  // table (0 to 88).
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not WAVE", "RIFF" + Le32(40) + "AVI " + fmt + Chunk("data", "ab")},
      {"short fmt", RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 8).substr(0, 14)) + Chunk("data", "ab"))},
      {"fmt longer than the file", RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 8), 0xFFFFFFF0))},
      {"data longer than the file", RiffWave(fmt + Chunk("data", "abcd", 0x7FFFFFF0))},
      {"data one byte short", RiffWave(fmt + "data" + Le32(4) + "abc")},
      {"partial chunk header", RiffWave(fmt + Chunk("data", "ab") + "LIS")},
      {"no data", RiffWave(fmt + Chunk("LIST", "INFO"))},
      {"header cut", std::string("RIFF\0\0\0\0WAVEfmt ", 16)},
      {"bad step index", RiffWave(Chunk("fmt ", Le16(WAVE_FORMAT_IMA_ADPCM) + Le16(1) + Le32(8000) + Le32(4055) +
                                                    Le16(256) + Le16(4) + Le16(2) + Le16(505)) +
                                  Chunk("data", std::string("\0\0\x59\0", 4) + std::string(252, '\x11')))},
  };
  for (const auto& c : cases) {
    CWaveFileText sound;
    // A good sound goes in first, so a read that stored anything before it had checked the whole
    // file would show as something other than "xy".
    ASSERT_TRUE(ReadBytes(sound, RiffWave(fmt + Chunk("data", "xy"))));
    EXPECT_FALSE(ReadBytes(sound, c.bytes)) << c.what;
    EXPECT_EQ(DataOf(sound), "xy") << c.what;
    EXPECT_EQ(sound.WorkingFormat().nSamplesPerSec, 8000u) << c.what;
  }
}

TEST(WaveRead, AnotherKindOfStreamIsLeftAtItsStart) {
  MemoryStream stream("ID3\x03 not a wave file");
  CWaveFileText sound;
  EXPECT_FALSE(sound.Read(stream.Record()));
  // Put back at the start, the stream can be offered to a reader of another kind.
  EXPECT_EQ(stream.Record()->tell(stream.Record()), 0u);
}

TEST(WaveList, KnownIdsAsTextOthersAsBytesAndAShortLastSubChunkEndsTheList) {
  CWaveFileText sound;
  // IKEY is cut at its first zero, to "tree". emnt, zzzz and the lower-case ikey are kept as
  // bytes, the ids being compared with their case. ICMT claims 40 bytes with 3 left, so it is
  // dropped and the list ends with four entries.
  const std::string body = "exif" + Chunk("IKEY", std::string("tree\0junk", 9)) +
                           Chunk("emnt", std::string("\x01\x00\x02", 3)) + Chunk("zzzz", "ab") +
                           Chunk("ikey", "lower case is unknown") + Chunk("ICMT", "cut", 40);
  sound.ParseList(reinterpret_cast<const BYTE*>(body.data()), static_cast<int32_t>(body.size()));
  auto& chunks = sound.InfoChunks();
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0]->id, "IKEY");
  EXPECT_EQ(chunks[0]->text, "tree");
  EXPECT_EQ(chunks[0]->binary_length, 0);
  EXPECT_EQ(chunks[1]->id, "emnt");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks[1]->binary.get()), chunks[1]->binary_length),
            std::string("\x01\x00\x02", 3));
  EXPECT_EQ(chunks[2]->binary_length, 2);
  EXPECT_EQ(chunks[3]->id, "ikey");
  // Entries of a list of type "exif" land among the info chunks as well; ExifChunks is filled by
  // AddChunk in these tests.
  EXPECT_TRUE(sound.ExifChunks().empty());

  // A list of another type adds nothing and leaves the earlier entries in place.
  const std::string other = "adtl" + Chunk("INAM", "x");
  sound.ParseList(reinterpret_cast<const BYTE*>(other.data()), static_cast<int32_t>(other.size()));
  EXPECT_EQ(chunks.size(), 4u);
}

TEST(WaveWrite, TextChunksGoToTheInfoListAndBytesAreNotWritten) {
  CWaveFileText sound;
  ASSERT_TRUE(ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 16)) + Chunk("data", kFourSamples) +
                                        Chunk("LIST", "exif" + Chunk("IKEY", "tree") + Chunk("eucm", "ab")))));
  const std::string written = Written(sound);
  const auto list = FindChunk(written, "LIST");
  // The text gets its final zero back, so the sub-chunk counts 5 bytes and a pad byte follows.
  EXPECT_EQ(list.body, "INFO" + Chunk("IKEY", std::string("tree\0", 5)));
  EXPECT_EQ(written.find("eucm"), std::string::npos);
  EXPECT_EQ(written.find("exif"), std::string::npos);

  CWaveFileText plain;
  ASSERT_TRUE(ReadBytes(plain, RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 16)) + Chunk("data", kFourSamples))));
  CWaveFileText::AddChunk(plain.InfoChunks(), "INAM", reinterpret_cast<const BYTE*>("abc"), 3);
  const std::string with_title = Written(plain);
  const size_t at = with_title.find("LIST");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(with_title.substr(at, 24), "LIST" + Le32(16) + "INFO" + "INAM" + Le32(4) + std::string("abc\0", 4));
}

TEST(WaveWrite, ExifListStartsWithItsVersion) {
  CWaveFileText sound;
  ASSERT_TRUE(ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 16)) + Chunk("data", kFourSamples))));
  CWaveFileText::AddChunk(sound.ExifChunks(), "emdl", reinterpret_cast<const BYTE*>("K1"), 2);
  const std::string written = Written(sound);
  const size_t at = written.find("exif");
  ASSERT_NE(at, std::string::npos);
  // 28 = 4 for "exif" + 12 for the version + 12 for emdl, whose pad byte counts in the list's
  // length but not in its own 3.
  EXPECT_EQ(written.substr(at - 8, 8), "LIST" + Le32(28));
  EXPECT_EQ(written.substr(at, 28), "exifever" + Le32(4) + "0200emdl" + Le32(3) + std::string("K1\0\0", 4));
}

TEST(WaveWrite, PcmFileLayoutAndLengths) {
  CWaveFileText sound;
  ASSERT_TRUE(
      ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(2, 44100, 16) + Le16(0)) + Chunk("data", kFourSamples))));
  const std::string written = Written(sound);
  // The input has an 18-byte format body with cbSize; a PCM file is written with 16 bytes and with
  // neither a fact chunk nor an empty list.
  EXPECT_EQ(written, RiffWave(Chunk("fmt ", PcmFormat(2, 44100, 16)) + Chunk("data", kFourSamples)));
}

TEST(WaveSaveFormat, ImaAdpcmBlockSizes) {
  // Samples per block are (block - 4 × channels) × 2 / channels + 1, the one being the sample in
  // the block header: (512 - 4) × 2 + 1 = 1017. The byte rate is rate × block / samples, rounded
  // down: 22050 × 512 / 1017 = 11100.
  const struct {
    int channels, rate;
    int block_align, samples_per_block, byte_rate;
  } cases[] = {{1, 22050, 512, 1017, 11100},
               {2, 44100, 2048, 2041, 44251},
               {1, 8000, 256, 505, 4055},
               {2, 11025, 512, 505, 11177}};
  for (const auto& c : cases) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, static_cast<WORD>(c.channels), static_cast<DWORD>(c.rate), 0, 0, 16, 0};
    CWaveFileText sound;
    ASSERT_TRUE(sound.CreateEmpty(&format, 10));
    sound.PrepareSaveFormat(TRUE);
    const WAVEFORMATEX& saved = *sound.FileFormat();
    EXPECT_EQ(saved.wFormatTag, WAVE_FORMAT_IMA_ADPCM);
    EXPECT_EQ(saved.wBitsPerSample, 4);
    EXPECT_EQ(saved.cbSize, 2);
    EXPECT_EQ(saved.nBlockAlign, c.block_align) << c.rate;
    WORD samples_per_block = 0;
    // The count lies in the cbSize bytes right behind the structure; memcpy reads it without
    // assuming a type there.
    std::memcpy(&samples_per_block, &saved + 1, 2);
    EXPECT_EQ(samples_per_block, c.samples_per_block) << c.rate;
    EXPECT_EQ(saved.nAvgBytesPerSec, static_cast<DWORD>(c.byte_rate)) << c.rate;
    sound.PrepareSaveFormat(FALSE);
    EXPECT_EQ(std::memcmp(sound.FileFormat(), &sound.WorkingFormat(), sizeof(WAVEFORMATEX)), 0);
  }
}

TEST(WaveWrite, CompressedFileHasAFactChunkAndReadsBackCompressed) {
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 0, 0, 16, 0};
  CWaveFileText sound;
  ASSERT_TRUE(sound.CreateEmpty(&format, 100));
  EXPECT_EQ(sound.DataLength(), 4410);
  sound.SetCompressed(true);
  const std::string written = Written(sound);
  EXPECT_EQ(FindChunk(written, "fmt ").body.size(), 20u);
  EXPECT_EQ(FindChunk(written, "fact").body, Le32(2205));
  EXPECT_EQ(FindChunk(written, "data").body.size(), 3u * 512);  // 2205 frames in blocks of 1017
  EXPECT_EQ(Le32(static_cast<uint32_t>(written.size() - 8)), written.substr(4, 4));

  CWaveFileText back;
  ASSERT_TRUE(ReadBytes(back, written));
  EXPECT_TRUE(back.IsCompressed());
  EXPECT_EQ(back.FileFormat()->wFormatTag, WAVE_FORMAT_IMA_ADPCM);
  EXPECT_EQ(back.FileFormat()->cbSize, 2);
  EXPECT_EQ(back.WorkingFormat().wBitsPerSample, 16);
  // 2205 frames fill two blocks and 171 frames of a third. The three are decoded whole, so 3051
  // frames come back, the fact chunk's 2205 not cutting them.
  EXPECT_EQ(back.DataLength(), 3 * 1017 * 2);
  EXPECT_EQ(DataOf(back), std::string(3 * 1017 * 2, '\0'));
}

TEST(WaveWrite, AFailedConversionWritesNothingAndFails) {
  CWaveFileText sound;
  ASSERT_TRUE(ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 8)) + Chunk("data", "\x80\x90"))));
  sound.SetCompressed(true);  // IMA ADPCM is made from 16-bit samples only
  MemoryStream stream;
  EXPECT_FALSE(sound.Write(stream.Record()));
  // The conversion comes before the first header byte, so a failure leaves no half file in the
  // stream.
  EXPECT_TRUE(stream.Bytes().empty());
  EXPECT_EQ(DataOf(sound), "\x80\x90");

  CWaveFileText empty;
  EXPECT_FALSE(empty.Write(stream.Record()));
  EXPECT_FALSE(sound.Write(nullptr));
}

TEST(WaveSound, DurationsFormatChangesAndTheBusyFlag) {
  CWaveFileText sound;
  EXPECT_EQ(sound.GetDurationMs(0), 0);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 8000, 0, 0, 8, 0};
  ASSERT_TRUE(sound.CreateEmpty(&format, 1500));
  // 32000 bytes a second: 8000 frames of two 16-bit samples, although the format asks for 8 bits.
  // So the 3201 bytes below are 100.03 ms, rounded down to 100.
  EXPECT_EQ(sound.DataLength(), 48000);
  // A count of 0 or less stands for the whole sound.
  EXPECT_EQ(sound.GetDurationMs(0), 1500);
  EXPECT_EQ(sound.GetDurationMs(-5), 1500);
  EXPECT_EQ(sound.GetDurationMs(3201), 100);

  EXPECT_TRUE(sound.ChangeFormat(2, 8000, 16));
  EXPECT_FALSE(sound.ChangeFormat(1, 22050, 12));  // a depth without conversion: nothing changed
  EXPECT_EQ(sound.WorkingFormat().nChannels, 2);
  EXPECT_EQ(sound.DataLength(), 48000);

  int32_t length = 0;
  BYTE* data = sound.LockData(&length);
  EXPECT_EQ(data, sound.Data());
  EXPECT_EQ(length, 48000);
  EXPECT_TRUE(sound.IsBusy());
  // While the samples are locked, the calls that would replace them have to refuse, as the holder
  // of the pointer still uses it.
  EXPECT_FALSE(sound.CreateEmpty(&format, 10));
  EXPECT_FALSE(ReadBytes(sound, RiffWave(Chunk("fmt ", PcmFormat(1, 8000, 8)) + Chunk("data", "ab"))));
  EXPECT_FALSE(sound.DecodeToPcm16());
  // A refused buffer stays the caller's and is freed here; the one SetData accepts below belongs
  // to the sound from then on.
  const std::unique_ptr<BYTE[]> refused(new BYTE[4]());
  EXPECT_FALSE(sound.SetData(refused.get(), 4));
  sound.UnlockData();
  EXPECT_EQ(sound.DataLength(), 48000);
  EXPECT_FALSE(sound.SetData(nullptr, 4));
  EXPECT_TRUE(sound.SetData(new BYTE[6](), 6));
  EXPECT_EQ(sound.DataLength(), 6);
}

}  // namespace
