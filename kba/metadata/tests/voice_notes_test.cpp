// SPDX-License-Identifier: GPL-3.0-or-later
// Voice notes inside JPEG files, checked against the reference tool's reading of the FlashPix
// audio stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_audio_notes.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "platform/win/file_ops.h"
#include "tests/support/started_library.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;
using metadata_test::JpegSegments;
using metadata_test::Segment;

// A mono 8-bit WAV file of `samples` samples.
std::string Wav(size_t samples) {
  // Lowest byte first, as RIFF files store their numbers: 16 becomes 10 00 00 00.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::string data;
  // The sample bytes repeat only after 251 steps, not after a round power of two.
  for (size_t i = 0; i < samples; ++i) data.push_back(static_cast<char>(i * 7 % 251));
  // Uncompressed, one channel, 8000 samples and 8000 bytes per second, one byte per sample frame,
  // 8 bits. The explicit 16 keeps the zero bytes.
  const std::string format("\x01\x00\x01\x00\x40\x1F\x00\x00\x40\x1F\x00\x00\x01\x00\x08\x00", 16);
  // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
  // header, then the samples. 100 samples give 136, in a file of 144 bytes.
  return "RIFF" + le32(static_cast<uint32_t>(36 + data.size())) + "WAVEfmt " + le32(16) + format + "data" +
         le32(static_cast<uint32_t>(data.size())) + data;
}

// The segments that are not FlashPix data, whole, and the bytes from the scan on.
std::vector<std::string> OtherSegments(const std::string& file) {
  std::vector<std::string> other;
  // Marker 0xE2 is shared with other data such as colour profiles, so the FPXR prefix is tested
  // too; rfind from position 0 matches only at the start.
  for (const Segment& segment : JpegSegments(file))
    if (!(segment.marker == 0xE2 && segment.data.rfind("FPXR", 0) == 0))
      other.push_back(file.substr(segment.start, segment.end - segment.start));
  const std::vector<Segment> segments = JpegSegments(file);
  // Takes everything after the last listed segment, so damage to the picture data shows as well.
  // The list must not be empty here.
  other.push_back(file.substr(segments.back().end));
  return other;
}

// Gives the raw bytes of one tag as exiftool prints them, and an empty string when the file has no
// such tag. The exit code is not looked at.
std::string ToolBinary(const fs::path& file, const std::string& tag) {
  return RunProgram("/usr/bin/exiftool", {"-b", "-" + tag, file.string()}).out;
}

class VoiceNotes : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KELVO_NEED_CORPORA();
    folder_ = kelvo::test::MakeTempDir("notes");
  }
  // Works on a copy, so the corpora stay untouched and each round of a test starts from the
  // original bytes.
  fs::path Copy(const std::string& name) {
    WriteFileBytes(folder_ / name, ReadFileBytes(kelvo::test::CorporaDir() / "exiftool-images" / name));
    return folder_ / name;
  }
  fs::path folder_;
};

TEST_F(VoiceNotes, RoundTripLeavesEveryOtherSegmentAlone) {
  // A file without FlashPix data, one with another FlashPix stream (a screen nail), and a
  // camera's file whose audio stream holds no WAV file.
  for (const char* name : {"IPTC.jpg", "ExifTool.jpg", "Kodak.jpg"}) {
    for (const size_t samples : {100u, 150000u}) {  // one segment, and a note spanning three
      SCOPED_TRACE(std::string(name) + " " + std::to_string(samples));
      const fs::path photo = Copy(name);
      const std::string before = ReadFileBytes(photo);
      // Empty for a file without a screen nail; the later comparisons then check that none
      // appears.
      const std::string screen_nail = ToolBinary(photo, "ScreenNail");
      const std::string wav = Wav(samples);
      WriteFileBytes(folder_ / "note.wav", wav);
      ASSERT_TRUE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "note.wav").wstring().c_str()));
      // The note is read by exiftool first and by the library's own extraction further down, so an
      // error shared by our writer and reader would still show.
      EXPECT_EQ(ToolBinary(photo, "AudioStream"), wav);
      EXPECT_EQ(ToolBinary(photo, "ScreenNail"), screen_nail);
      EXPECT_EQ(OtherSegments(ReadFileBytes(photo)), OtherSegments(before));
      ASSERT_TRUE(KbaJpegExtractAudioW(photo.wstring().c_str(), (folder_ / "out.wav").wstring().c_str()));
      EXPECT_EQ(ReadFileBytes(folder_ / "out.wav"), wav);

      // A second note replaces the first.
      WriteFileBytes(folder_ / "second.wav", Wav(10));
      ASSERT_TRUE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "second.wav").wstring().c_str()));
      EXPECT_EQ(ToolBinary(photo, "AudioStream"), Wav(10));

      ASSERT_TRUE(KbaJpegRemoveAudioW(photo.wstring().c_str()));
      // This holds for the camera's file too: its own audio stream was replaced by the note and
      // does not return.
      EXPECT_EQ(ToolBinary(photo, "AudioStream"), "");
      EXPECT_EQ(ToolBinary(photo, "ScreenNail"), screen_nail);
      EXPECT_EQ(OtherSegments(ReadFileBytes(photo)), OtherSegments(before));
      // out.wav still exists from the extraction above, so only the result tells that there is no
      // note any more.
      EXPECT_FALSE(KbaJpegExtractAudioW(photo.wstring().c_str(), (folder_ / "out.wav").wstring().c_str()));
      EXPECT_FALSE(KbaJpegRemoveAudioW(photo.wstring().c_str()));
    }
  }
}

TEST_F(VoiceNotes, CameraAudioStreamWithoutSoundIsNoNote) {
  const fs::path photo = Copy("Kodak.jpg");
  EXPECT_NE(ToolBinary(photo, "AudioStream"), "");
  EXPECT_FALSE(KbaJpegExtractAudioW(photo.wstring().c_str(), (folder_ / "out.wav").wstring().c_str()));
  EXPECT_FALSE(fs::exists(folder_ / "out.wav"));
  wchar_t path[260];
  // Starts as TRUE to show that a failing call sets it to FALSE.
  BOOL temporary = TRUE;
  EXPECT_FALSE(KbaAudioGetFileW(photo.wstring().c_str(), path, &temporary));
  EXPECT_FALSE(temporary);
}

TEST_F(VoiceNotes, PlayableSoundPrefersTheSideFile) {
  const fs::path photo = Copy("IPTC.jpg");
  WriteFileBytes(folder_ / "note.wav", Wav(50));
  ASSERT_TRUE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "note.wav").wstring().c_str()));
  wchar_t path[260];
  BOOL temporary = FALSE;
  ASSERT_TRUE(KbaAudioGetFileW(photo.wstring().c_str(), path, &temporary));
  EXPECT_TRUE(temporary);
  EXPECT_EQ(ReadFileBytes(path), Wav(50));
  // The sound was unpacked into a temporary file, and deleting that is left to the caller.
  DeleteFileW(path);

  // A file that names its sound file by name in its folder (a plain image: "<name>.wav").
  const fs::path plain = folder_ / "picture.bmp";
  // Two bytes are enough, because the sound is found by the picture's name.
  WriteFileBytes(plain, "BM");
  WriteFileBytes(folder_ / "picture.wav", Wav(5));
  ASSERT_TRUE(KbaAudioGetFileW(plain.wstring().c_str(), path, &temporary));
  EXPECT_FALSE(temporary);
  EXPECT_EQ(fs::path(path), folder_ / "picture.wav");
}

TEST_F(VoiceNotes, BadInputChangesNothing) {
  const fs::path photo = Copy("IPTC.jpg");
  const std::string before = ReadFileBytes(photo);
  WriteFileBytes(folder_ / "text.wav", "not a sound file");
  EXPECT_FALSE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "text.wav").wstring().c_str()));
  EXPECT_FALSE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "missing.wav").wstring().c_str()));
  EXPECT_FALSE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), nullptr));
  EXPECT_FALSE(KbaJpegRemoveAudioW(nullptr));
  EXPECT_EQ(ReadFileBytes(photo), before);

  // A contents list whose entry runs past its segment.
  const std::string damaged_list("FPXR\0\0\x01\x00\x02\x00\x00\x00\x10\x00/\0A\0", 19);
  // The braces build two characters, the high and low byte of the segment length; parentheses
  // would mean zero copies of one character. The length counts its own two bytes, so 19 bytes of
  // data give 21. The photo's first two bytes are cut off because the start marker is already
  // written.
  const std::string damaged = "\xFF\xD8\xFF\xE2" + std::string{0, static_cast<char>(damaged_list.size() + 2)} +
                              damaged_list + before.substr(2);
  WriteFileBytes(photo, damaged);
  WriteFileBytes(folder_ / "note.wav", Wav(20));
  EXPECT_FALSE(KbaJpegIntegrateAudioW(photo.wstring().c_str(), (folder_ / "note.wav").wstring().c_str()));
  EXPECT_FALSE(KbaJpegExtractAudioW(photo.wstring().c_str(), (folder_ / "out.wav").wstring().c_str()));
  // Neither the refused writing nor the refused reading may touch the damaged file.
  EXPECT_EQ(ReadFileBytes(photo), damaged);
}

}  // namespace
