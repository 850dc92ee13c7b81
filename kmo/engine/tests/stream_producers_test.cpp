// SPDX-License-Identifier: GPL-3.0-or-later
// The sound and subtitle producers of a title: the subtitle records of the pictures (none when
// the texts go into the pictures or for the menu), the mix list of the sounds, the sound
// program's PCM forwarded in timed blocks, and the length the program measures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "kmo/engine/audio_graph.h"
#include "kmo/engine/byte_records.h"
#include "kmo/engine/disc_scripts.h"
#include "kmo/engine/subtitles_graph.h"
#include "kmo/engine/tests/pipe_reader.h"
#include "kmo/engine/tests/sound_program.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The same pictures go into the first slideshow and the menu, so an empty menu stream cannot come
// from a lack of pictures. The texts run from 1 to 4 s, 6 to 9 s and 11 to 14 s; the second
// picture has no title.
std::unique_ptr<SKmoProject> ThreePictures() {
  auto project = std::make_unique<SKmoProject>();
  const wchar_t* titles[] = {L"One", L"", L"Three"};
  for (int k = 0; k < 3; ++k) {
    for (int slot : {0, kKmoMenuSlot}) {
      SKmoImageFile& image = project->slideshows[static_cast<size_t>(slot)].images.emplace_back();
      image.cImageTitle = titles[k];
      image.cImageSubtitle = L"s\u00e9";
      image.cInfoFileName = L"/p/" + std::to_wstring(k) + L".jpg";
      image.dTextStart = k * 5 + 1;
      image.dTextEnd = k * 5 + 4;
    }
  }
  return project;
}

std::string Subtitles(SKmoProject& project, int slot) {
  kmo_test::PipeReader encoder;
  CKmoSubtitlesGraph graph;
  EXPECT_EQ(graph.Build(project, slot, encoder.WriteEnd()), S_OK);
  // Only after Build has been given the write end. A pipe's reader sees the end of the stream only
  // once every write end is closed, the test's own included.
  encoder.CloseWriteEnd();
  EXPECT_EQ(graph.Start(TRUE), S_OK);
  EXPECT_TRUE(graph.GetWorker()->WaitFinished(INFINITE));
  graph.Release();
  return encoder.Stream();
}

TEST(SubtitlesGraph, WritesOneRecordPerPictureInPictureOrder) {
  auto project = ThreePictures();
  std::string expected;
  for (const SKmoImageFile& image : project->slideshows[0].images) {
    AppendLe(expected, image.dTextStart);
    AppendLe(expected, image.dTextEnd);
    // The three lengths count characters, not bytes: "/p/0.jpg" has 8 and the subtitle 2, although
    // one of its letters is not ASCII. The texts follow without terminators or a byte-order mark,
    // so a reader needs these lengths to split them. The empty title still gets its record, with
    // length 0.
    AppendLe(expected, int32_t{8});
    AppendLe(expected, static_cast<int32_t>(image.cImageTitle.size()));
    AppendLe(expected, int32_t{2});
    AppendLe(expected, int32_t{0});
    for (const std::wstring* text : {&image.cInfoFileName, &image.cImageTitle, &image.cImageSubtitle})
      expected += kp::WideToUtf16LEBytes(*text, false);
  }
  EXPECT_EQ(Subtitles(*project, 0), expected);
}

TEST(SubtitlesGraph, SendsNothingForTextsInThePicturesOrForTheMenu) {
  auto project = ThreePictures();
  EXPECT_EQ(Subtitles(*project, kKmoMenuSlot), "");
  // The same slot gives three records without this flag, as the test above shows.
  project->bSubtitlesInVideo = 1;
  EXPECT_EQ(Subtitles(*project, 0), "");
}

TEST(MixList, ListsEachSoundAndTheSilenceAfterThem) {
  struct Case {
    std::initializer_list<double> sounds;  // whole lengths
    int mode;
    const wchar_t* expected;
  };
  // The show lasts 30 s. A sound of 20 s is listed whole and followed by a line with the 10 s of
  // silence left; one of 45 s is cut to 30 and leaves none; without sounds the silence is the
  // whole show.
  const Case cases[] = {
      {{20}, 0, L"0.00 0.00 0.00 20.00 \"/s/0.mp3\"\r\n10.00\r\n"},
      {{45}, 1, L"0.00 3.00 0.00 30.00 \"/s/0.mp3\"\r\n"},
      {{}, 1, L"30.00\r\n"},
  };
  for (const Case& c : cases) {
    SKmoProject project;
    SKmoSlideshow& show = project.slideshows[0];
    show.images.emplace_back().dImageUserLength = 30;
    show.images.back().eTransition = 0;
    show.eSoundMode = c.mode;
    int k = 0;
    for (double length : c.sounds) {
      SKmoSoundFile& sound = show.sounds.emplace_back();
      sound.cSoundFileName = L"/s/" + std::to_wstring(k++) + L".mp3";
      sound.dSoundLength = length;
    }
    // Works out the sounds' effective lengths, which the list is made from, so it must run before
    // BuildMixList.
    project.UpdateTiming(0, false);
    EXPECT_EQ(BuildMixList(project, 0), c.expected);
  }
  SKmoProject empty;
  EXPECT_EQ(BuildMixList(empty, kKmoMenuSlot), L"");
}

TEST(MixList, LeavesAPathWithALineBreakEmpty) {
  SKmoProject project;
  SKmoSoundFile& sound = project.slideshows[0].sounds.emplace_back();
  // Written as it is, this path would close its quotes and add a second sound line to the list.
  // The expected line keeps the sound's 2 s with an empty path, so the timing of the list holds.
  sound.cSoundFileName = L"/s/a\"\n0.00 0.00 0.00 9.00 \"/etc/x";
  // The effective length is set by hand because this test does not call UpdateTiming.
  sound.dSoundLength = sound.dEffectiveLength = 2;
  EXPECT_EQ(BuildMixList(project, 0), L"0.00 0.00 0.00 2.00 \"\"\r\n");
}

TEST(AudioGraph, ForwardsTheSoundProgramsPcmInTimedBlocks) {
  const auto folder = kelvo::test::MakeTempDir("audio");
  kmo_test::InstallSoundProgram(folder);
  SKmoProject project;
  SKmoSlideshow& show = project.slideshows[0];
  show.images.emplace_back().dImageUserLength = 2.5;
  show.images.back().eTransition = 0;
  project.UpdateTiming(0, false);
  // Build writes the mix list beside this path, with ".cfg" added to the name.
  show.workPaths[KS_AUDIO] = (folder / "00-audio.m2a").wstring();
  kmo_test::PipeReader encoder;
  CKmoAudioGraph graph;
  ASSERT_EQ(graph.Build(project, 0, encoder.WriteEnd()), S_OK);
  encoder.CloseWriteEnd();
  std::ifstream list(folder / "00-audio.m2a.cfg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  // The sound program's script decodes the list as UTF-16 and takes the byte order from this mark.
  EXPECT_EQ(bytes, "\xFF\xFE" + kp::WideToUtf16LEBytes(L"2.50\r\n", false)) << "the list with its byte-order mark";
  ASSERT_EQ(graph.Start(TRUE), S_OK);
  EXPECT_TRUE(graph.GetWorker()->WaitFinished(INFINITE));
  graph.Release();
  const std::string& stream = encoder.Stream();
  size_t at = 0, blocks = 0;
  double expected_time = 0;
  // A block is a 16-byte header, with the time as a double at 0 and the byte count at 8, followed
  // by the PCM.
  while (at + 16 <= stream.size()) {
    EXPECT_DOUBLE_EQ(ReadLe<double>(stream.data() + at), expected_time);
    const int32_t count = ReadLe<int32_t>(stream.data() + at + 8);
    ASSERT_GT(count, 0);
    // One second of sound: 48000 samples of 2 channels with 2 bytes each. The program's
    // 300000-byte pieces are larger, so they must be spread over several blocks.
    ASSERT_LE(count, 192000);
    expected_time += count / 192000.0;
    at += 16 + static_cast<size_t>(count);
    ++blocks;
  }
  // No partial header or block is left over at the end.
  EXPECT_EQ(at, stream.size());
  EXPECT_DOUBLE_EQ(expected_time, 2.5) << "all of the program's PCM";
  EXPECT_GT(blocks, 3u) << "the program's pieces of varying size give blocks of varying size";
}

TEST(AudioGraph, WithoutTheSoundProgramTheStreamEndsEmpty) {
  // No program can be found here, yet Build and Start succeed and the worker finishes normally
  // with an empty stream. The setting lasts for the process; InstallSoundProgram puts its own
  // folder in front of it.
  setenv("PATH", "/nonexistent", 1);
  SKmoProject project;
  project.slideshows[0].workPaths[KS_AUDIO] = (kelvo::test::MakeTempDir("audio") / "a.m2a").wstring();
  kmo_test::PipeReader encoder;
  CKmoAudioGraph graph;
  ASSERT_EQ(graph.Build(project, 0, encoder.WriteEnd()), S_OK);
  encoder.CloseWriteEnd();
  ASSERT_EQ(graph.Start(TRUE), S_OK);
  EXPECT_TRUE(graph.GetWorker()->WaitFinished(INFINITE));
  EXPECT_EQ(graph.GetWorker()->GetState(), ST_FINISHED);
  graph.Release();
  EXPECT_EQ(encoder.Stream(), "");
}

TEST(SoundLength, IsWhatTheSoundProgramPrints) {
  const auto folder = kelvo::test::MakeTempDir("length");
  kmo_test::InstallSoundProgram(folder);
  std::ofstream(folder / "a.mp3") << "12.75\n";
  // Output that is not a number counts as a length of 0.
  std::ofstream(folder / "b.mp3") << "no number\n";
  EXPECT_DOUBLE_EQ(GetSoundLength((folder / "a.mp3").wstring(), 0), 12.75);
  EXPECT_DOUBLE_EQ(GetSoundLength((folder / "b.mp3").wstring(), 0), 0.0);
}

}  // namespace
