// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard run from the main program's browser on a real desktop: "klu /b" on a
// folder of two photos, one red and one blue. Through the X server a click and Ctrl+A select
// them and the Tasks panel's "Postcard" task starts the wizard, which lays the two photos on the
// catalogue's first template of two elements (photographed, the screenshot of this program).
// Next shows the output page, whose save button (Alt+S) writes the card under a typed name with
// the format page's choice. ImageMagick's identify reads the saved card: the default size of
// 1024 x 768, red on its left half and blue on its right. The program runs with user folders of
// its own.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Photograph;
using editor_screen::RunTool;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Postcard";
using wizard_screen::kPatience;
using wizard_screen::Pause;
// The postcard task, five lines above the end of the combining tasks, once the list is there.
constexpr int kLinesBack = 5;
constexpr POINT kPostcardTask{1085, 992};

bool MakePhotos(const fs::path& work, const fs::path& folder) {
  fs::create_directories(folder);
  return RunTool({"convert", "-size", "600x800", "gradient:#FF2020-#C00000", "-quality", "92",
                  (folder / "a.jpg").string()},
                 work) &&
         RunTool({"convert", "-size", "600x800", "gradient:#2020FF-#0000C0", "-quality", "92",
                  (folder / "b.jpg").string()},
                 work);
}

// The mean colour of a region of the saved card, as "r g b" in 0 to 255.
bool MeanAt(const fs::path& file, const std::string& region, int* r, int* g, int* b) {
  const std::string mean = window_program::CommandOutput(
      {"convert", file.string(), "-crop", region, "+repage", "-scale", "1x1!", "-format",
       "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"});
  return std::sscanf(mean.c_str(), "%d %d %d", r, g, b) == 3;
}

void CheckSaved(const fs::path& saved, std::vector<std::string>& failures) {
  const std::string size = window_program::CommandOutput({"identify", "-format", "%m %w %h", saved.string()});
  if (size != "JPEG 1024 768") failures.push_back("the saved card is " + size);
  int r = 0, g = 0, b = 0;
  if (!MeanAt(saved, "400x600+56+84", &r, &g, &b) || r < 150 || b > 80) {
    failures.push_back("the card's left half is not the red photo: " + std::to_string(r) + " " + std::to_string(b));
  }
  if (!MeanAt(saved, "400x600+568+84", &r, &g, &b) || b < 150 || r > 80) {
    failures.push_back("the card's right half is not the blue photo: " + std::to_string(r) + " " + std::to_string(b));
  }
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-postcards");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  if (!MakePhotos(root, photos)) return {"ImageMagick did not make the photos"};
  const fs::path saved = root / "out" / "card.jpg";
  fs::create_directories(saved.parent_path());
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        if (const std::string failure =
                wizard_screen::OpenTaskFromListEnd(kLinesBack, kPostcardTask, kWizardTitle, root);
            !failure.empty()) {
          return failures.push_back(failure);
        }
        Pause(3000);
        Photograph(screenshot, failures);
        if (!wizard_screen::ClickNext(root)) return failures.push_back("Next did not leave the layout page");
        Pause(1500);
        Photograph(editor_screen::Sibling(screenshot, "postcards_wizard_finish.png"), failures);
        if (const std::string failure = wizard_screen::SaveFromFinishPage(saved, kWizardTitle, root);
            !failure.empty()) {
          return failures.push_back(failure);
        }
        CheckSaved(saved, failures);
      },
      "postcards_wizard_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("postcards_wizard_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "postcards_wizard_window", Main); }
