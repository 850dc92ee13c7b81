// SPDX-License-Identifier: GPL-3.0-or-later
// What the anaglyph window programs share: the multi-picture file they open (two JPEG views that
// ImageMagick cuts from one noisy scene, the second 24 pixels further right and 8 down, joined
// into one file whose second picture exiftool reads back as the right view), and the wizard's
// pages after the image page up to the saved file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/wizard_screen.h"

namespace anaglyph_screen {

constexpr int kViewWidth = 600, kViewHeight = 400, kShiftX = 24, kShiftY = 8;

inline std::string Big16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Big32(uint32_t v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The two JPEG files as one multi-picture file: after the first one's start marker an "MPF"
// segment whose big-endian index gives the version and two entries, the first picture the
// base one with its size, the second with its offset from the index's byte order mark.
inline std::string MultiPicture(const std::string& first, const std::string& second) {
  constexpr uint32_t kIndexFields = 2 + 2 * 12 + 4, kEntries = 2 * 16;
  constexpr uint32_t kSegment = 2 + 4 + 8 + kIndexFields + kEntries;
  const uint32_t firstSize = static_cast<uint32_t>(first.size()) + 2 + kSegment;
  const uint32_t secondOffset = firstSize - (2 + 2 + 2 + 4);
  std::string index = "MM" + Big16(42) + Big32(8) + Big16(2);
  index += Big16(0xB000) + Big16(7) + Big32(4) + "0100";
  index += Big16(0xB002) + Big16(7) + Big32(kEntries) + Big32(8 + kIndexFields);
  index += Big32(0);
  index += Big32(0x20030000) + Big32(firstSize) + Big32(0) + Big32(0);
  index += Big32(0) + Big32(static_cast<uint32_t>(second.size())) + Big32(secondOffset) + Big32(0);
  return first.substr(0, 2) + "\xFF\xE2" + Big16(kSegment) + std::string("MPF\0", 4) + index + first.substr(2) + second;
}

// The views left.jpg and right.jpg in `work`, joined into `target`; false when a tool failed or
// exiftool does not read the right view as the file's second picture.
inline bool MakeStereoFile(const std::filesystem::path& work, const std::filesystem::path& target) {
  using editor_screen::RunTool;
  const std::string scene = (work / "scene.png").string();
  const std::string size = std::to_string(kViewWidth) + "x" + std::to_string(kViewHeight);
  if (!RunTool({"convert", "-seed", "3", "-size", "660x440", "plasma:fractal", "-seed", "5", "-attenuate", "2", "+noise",
                "Gaussian", scene},
               work) ||
      !RunTool({"convert", scene, "-crop", size + "+0+0", "+repage", "-quality", "92", "left.jpg"}, work) ||
      !RunTool({"convert", scene, "-crop", size + "+" + std::to_string(kShiftX) + "+" + std::to_string(kShiftY), "+repage",
                "-quality", "92", "right.jpg"},
               work)) {
    return false;
  }
  std::filesystem::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << MultiPicture(FileBytes(work / "left.jpg"), FileBytes(work / "right.jpg"));
  return window_program::CommandOutput({"exiftool", "-b", "-MPImage2", target.string()}) == FileBytes(work / "right.jpg");
}

// From the image page: Next loads the views and the point page matches them (photographed into
// `pointsShot` when one is given), Next aligns them over the anaglyph page's preview
// (photographed, the run's screenshot), Next builds the anaglyph full size and the finish page
// saves it, which ends the wizard. False with the failure noted when a step did not happen.
inline bool PagesToSaved(wizard_screen::WizardRun& run, const std::string& pointsShot,
                         const std::filesystem::path& saved) {
  using wizard_screen::Pause;
  if (!run.Next()) return run.Fail("Next did not leave the image page");
  Pause(4000);
  if (!pointsShot.empty()) editor_screen::Photograph(pointsShot, run.failures);
  if (!run.Next()) return run.Fail("Next did not leave the point page");
  Pause(4000);
  editor_screen::Photograph(run.screenshot, run.failures);
  if (!run.Next()) return run.Fail("Next did not leave the anaglyph page");
  Pause(4000);
  if (const std::string failure = wizard_screen::SaveFromFinishPage(saved, "Anaglyph", run.root); !failure.empty()) {
    return run.Fail(failure);
  }
  return true;
}

}  // namespace anaglyph_screen
