// SPDX-License-Identifier: GPL-3.0-or-later
// The voice notes' file helpers: the note's name beside a photo, the file test and streams, and
// a note written over an old one.

#include "kbadlgs/voice/voice_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kba/kim_streams.h"
#include "kbadlgs/voice/tests/panel_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Only a dot after the last slash starts an extension: "trip.2024" is a folder, so "beach" just
// gains ".wav", and "name.tar.gz" loses ".gz" alone. ".hidden" counts as nothing but extension,
// which leaves ".wav". An empty or null path has no note name and gives null.
TEST(VoiceFiles, NoteNameBesideThePhoto) {
  const struct {
    const wchar_t* path;
    const wchar_t* note;
  } cases[] = {
      {L"/photos/IMG_0001.JPG", L"/photos/IMG_0001.wav"},
      {L"/photos/trip.2024/beach", L"/photos/trip.2024/beach.wav"},
      {L"name.tar.gz", L"name.tar.wav"},
      {L"plain", L"plain.wav"},
      {L"/photos/.hidden", L"/photos/.wav"},
      {L"", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The returned name is a new[] array that the caller owns, so the unique_ptr must be of the
    // array form.
    const std::unique_ptr<wchar_t[]> note(GetVoiceNoteFileName(c.path));
    if (!c.note) {
      EXPECT_EQ(note, nullptr);
    } else {
      ASSERT_NE(note, nullptr) << c.note;
      EXPECT_STREQ(note.get(), c.note);
    }
  }
}

TEST(VoiceFiles, ExistingFilesAndStreams) {
  const auto dir = kelvo::test::MakeTempDir("voice");
  const std::wstring file = (dir / "note.wav").wstring();
  tagSTREAMCB stream{};
  ASSERT_TRUE(OpenFileStreamW(file.c_str(), L"wb", &stream, FALSE));
  EXPECT_STREQ(stream.name, file.c_str());
  EXPECT_EQ(stream.write(&stream, "RIFF", 4), 4);
  CloseFileStream(&stream, FALSE);
  // Closing clears the handle, and the same structure is then opened again for reading.
  EXPECT_EQ(stream.handle, nullptr);

  ASSERT_TRUE(OpenFileStreamA((dir / "note.wav").c_str(), "rb", &stream, FALSE));
  // The zeroed buffer ends the string: four bytes were written without a terminator. Asking for
  // eight and getting four shows that a short file gives a short count, not an error.
  char bytes[8] = {};
  EXPECT_EQ(stream.read(&stream, bytes, 8), 4);
  EXPECT_STREQ(bytes, "RIFF");
  CloseFileStream(&stream, FALSE);

  EXPECT_FALSE(OpenFileStreamW((dir / "missing.wav").wstring().c_str(), L"rb", &stream, FALSE));
  EXPECT_TRUE(FileExistsNonEmptyPath(file.c_str()));
  // Existing is not enough: a folder fails the test just as a missing file, an empty path and a
  // null path do.
  EXPECT_FALSE(FileExistsNonEmptyPath(dir.wstring().c_str()));
  EXPECT_FALSE(FileExistsNonEmptyPath((dir / "missing.wav").wstring().c_str()));
  EXPECT_FALSE(FileExistsNonEmptyPath(L""));
  EXPECT_FALSE(FileExistsNonEmptyPath(nullptr));
}

// A note written over an old one replaces it whole, keeping its permissions; its sound reads
// back. A note that cannot be written leaves nothing.
TEST(VoiceFiles, ANoteWrittenOverAnOldOneReplacesItWhole) {
  namespace fs = std::filesystem;
  const auto dir = kelvo::test::MakeTempDir("voice");
  const fs::path note = dir / "note.wav";
  kelvo::test::WriteFileBytes(note, "old note");
  // The mode is set with chmod so that the umask has no part in what is compared after the write.
  ASSERT_EQ(chmod(note.c_str(), 0640), 0);
  const std::unique_ptr<CWaveFileText> sound(kbadlgs_test::SoundOf(kbadlgs_test::Tone(0.25, 8000), 8000));
  ASSERT_TRUE(WriteSoundFile(*sound, note.wstring().c_str()));
  EXPECT_EQ(fs::status(note).permissions() & fs::perms::all, static_cast<fs::perms>(0640));
  const std::unique_ptr<CWaveFileText> read = ReadSoundFile(note.wstring().c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->DataLength(), sound->DataLength());

  // Both writes must fail, one for its missing folder and one for its empty path.
  EXPECT_FALSE(WriteSoundFile(*sound, (dir / "missing" / "note.wav").wstring().c_str()));
  EXPECT_FALSE(WriteSoundFile(*sound, L""));
  // The single entry is note.wav itself; a working file left by the good write or by a failed one
  // would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing left behind";
}

}  // namespace
