// SPDX-License-Identifier: GPL-3.0-or-later
// The image-pair wizard on a real desktop over a folder of two photos that ImageMagick makes
// from one scene: the whole 720 x 480 scene and a 600 x 400 copy. The start page shows its
// picture from the program's picture archive (photographed); through the X server (xdotool) Next
// leaves it, "Tick all" ticks both photos and Next loads them, the wider one on the left; three
// clicks in the left view put points there and their partners at the same relative places of
// the right one, which is where the scaled copy shows those details (the points page
// photographed); Next aligns the copy over the scene, the switch shows it whole and the fade
// brings it in again at the timer's pace (the alignment page photographed, the screenshot of
// this program); Next makes the full-size pair and the finish page (photographed) saves it
// beside the photos with its button, which ends the wizard. ImageMagick reads the four files:
// both photos at one size, the scene's within a pixel, the copy brought back onto the scene,
// and the reduced copies 640 pixels wide.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/media_folder.h"
#include "klu/tests/scripted_wizard.h"
#include "klu/tests/window_program.h"
#include "klu/wizards/image_pair/image_pair_sheet.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSceneWidth = 720, kSceneHeight = 480;
// Where the points are clicked, in thousandths of the left view's size.
constexpr POINT kPlaces[] = {{300, 320}, {700, 360}, {450, 700}};

bool Exec(const std::vector<std::string>& command) {
  std::string ignored;
  return OutputOf(command, ignored);
}

bool MakePhotos(const fs::path& folder) {
  fs::create_directories(folder);
  const std::string size = std::to_string(kSceneWidth) + "x" + std::to_string(kSceneHeight);
  return Exec({"env", "MAGICK_THREAD_LIMIT=1", "convert", "-seed", "9", "-size", size, "plasma:fractal", "-blur", "0x1",
               "-depth", "8", (folder / "left.png").string()}) &&
         Exec({"env", "MAGICK_THREAD_LIMIT=1", "convert", (folder / "left.png").string(), "-resize", "600x400!",
               (folder / "right.png").string()});
}

class WizardWindow : public ScriptedWizard<CRQDSheet> {
 public:
  WizardWindow(std::string screenshot, tagKdaContext* context, IKdaFolder* folder)
      : ScriptedWizard(screenshot, IDCANCEL, nullptr, context, folder), shot_(std::move(screenshot)) {}

  std::vector<std::string> photoFailures;
  bool saveClicked = false;

 private:
  std::function<void()> ClickOnPair(UINT id, std::function<bool()> wanted) {
    return [this, id, wanted] {
      if (wanted()) ClickOnScreen(CentreOf(::GetDlgItem(pairPage.m_hWnd, id)));
    };
  }
  std::string Sibling(const std::string& name) { return (fs::path(shot_).parent_path() / name).string(); }
  POINT InLeftView(POINT place) {
    RECT r{};
    ::GetWindowRect(pointsPage.setPoints.left.m_hWnd, &r);
    return {r.left + (r.right - r.left) * place.x / 1000, r.top + (r.bottom - r.top) * place.y / 1000};
  }
  // Each input is sent again only while its effect is missing, so that none acts twice.
  ScriptStep PointStep(int index) {
    static constexpr const char* kWhat[] = {"a click in the left view puts a point and its partner",
                                            "a second click puts the second pair", "a third click the third pair"};
    return {kWhat[index],
            [this, index] {
              if (pointsPage.setPoints.left.pointCount == index) ClickOnScreen(InLeftView(kPlaces[index]));
            },
            [this, index] {
              const CSetPointsImage &left = pointsPage.setPoints.left, &right = pointsPage.setPoints.right;
              return left.pointCount == index + 1 && right.pointCount == index + 1;
            }};
  }
  std::vector<ScriptStep> Steps() override {
    return {
        {"the start page shows its picture", [] {}, [this] { return On(&startPage) && startPage.picture.GetImage(); }},
        {"the start page photographed",
         [this] { PhotographScreen(Sibling("image_pair_start.png"), 16, photoFailures); }, [] { return true; }},
        {"Next leads to the image page", NextFrom(&startPage),
         [this] { return On(&imagePage) && imagePage.GetImageCount() == 2; }},
        {"Tick all ticks both photos",
         [this] { ClickOnScreen(CentreOf(::GetDlgItem(imagePage.m_hWnd, CExtImageSelectPage::kCheckAllId))); },
         [this] { return imagePage.GetCheckedCount() == 2; }},
        {"Next loads them, the wider on the left", NextFrom(&imagePage),
         [this] {
           return On(&pointsPage) && data.first.fullWidth == kSceneWidth && data.second.fullWidth == 600 &&
                  pointsPage.setPoints.left.preview == data.first.preview;
         }},
        PointStep(0),
        PointStep(1),
        PointStep(2),
        {"the points page photographed",
         [this] { PhotographScreen(Sibling("image_pair_points.png"), 16, photoFailures); }, [] { return true; }},
        {"Next aligns the copy over the scene at its scale", NextFrom(&pointsPage),
         [this] {
           const float factor = data.scale * data.second.previewFactor / data.first.previewFactor;
           return On(&pairPage) && pairPage.preview.composite != 0 && std::abs(factor - 1.2f) < 0.02f;
         }},
        {"the switch shows the copy whole",
         ClickOnPair(CRQDCreatePair::kSwitchId, [this] { return data.opacity == 50; }),
         [this] { return data.opacity == 100; }},
        {"the fade brings it in again and stops",
         ClickOnPair(CRQDCreatePair::kFadeId, [this] { return data.opacity == 100 && !fadeSeen; }),
         [this] { return fadeSeen = fadeSeen || pairPage.fading == 1; }},
        {"the fade reaches the whole copy and its timer ends", [] {},
         [this] { return pairPage.fading == 0 && data.opacity == 100; }},
        PhotographStep(),
        {"Next makes the full-size pair and shows the finish page", NextFrom(&pairPage),
         [this] { return On(&finishPage) && data.resultFirst != 0 && data.resultSecond != 0; }},
        {"the finish page photographed",
         [this] { PhotographScreen(Sibling("image_pair_finish.png"), 16, photoFailures); }, [] { return true; }},
        {"the save button writes the pair and ends the wizard",
         [this] {
           if (saveClicked) return;
           saveClicked = true;
           ClickOnScreen(CentreOf(::GetDlgItem(finishPage.m_hWnd, CRQDFinish::kSaveId)));
         },
         [] { return false; }},
    };
  }
  std::string shot_;
  bool fadeSeen = false;
};

std::string Identify(const fs::path& file) {
  std::string out;
  return OutputOf({"identify", "-format", "%m %w %h", file.string()}, out) ? out : "unreadable";
}

double Psnr(const std::string& first, const std::string& second) {
  std::string out;
  OutputOf({"sh", "-c", "compare -metric PSNR " + first + " " + second + " null: 2>&1; true"}, out);
  return std::atof(out.c_str());
}

void CheckPair(const fs::path& folder, std::vector<std::string>& failures) {
  // The copy scaled by 1.2 may come out a pixel short of the scene; the pair shares its size.
  const std::string size = Identify(folder / "left_pair.jpg");
  int width = 0, height = 0;
  if (std::sscanf(size.c_str(), "JPEG %d %d", &width, &height) != 2 || std::abs(width - kSceneWidth) > 1 ||
      std::abs(height - kSceneHeight) > 1) {
    failures.push_back("the first photo of the pair: " + size);
  }
  if (Identify(folder / "right_pair.jpg") != size) failures.push_back("the copy: " + Identify(folder / "right_pair.jpg"));
  const std::string reduced = "JPEG 640 " + std::to_string(static_cast<int>(640.0 / width * height + 0.5));
  for (const char* name : {"left_pair_small.jpg", "right_pair_small.jpg"}) {
    if (Identify(folder / name) != reduced) failures.push_back(std::string(name) + ": " + Identify(folder / name));
  }
  // Against the scene cut to the pair's size.
  const std::string scene = "\\( '" + (folder / "left.png").string() + "' -crop " + std::to_string(width) + "x" +
                            std::to_string(height) + "+0+0 +repage \\)";
  const double first = Psnr("'" + (folder / "left_pair.jpg").string() + "'", scene);
  const double second = Psnr("'" + (folder / "right_pair.jpg").string() + "'", scene);
  std::printf("the pair against the scene: %.1f dB and %.1f dB\n", first, second);
  if (first < 30) failures.push_back("the first photo of the pair is not the scene: " + std::to_string(first));
  if (second < 24) failures.push_back("the copy is not brought back onto the scene: " + std::to_string(second));
}

int RunWizard(const std::string& screenshot) {
  std::vector<std::string> failures;
  const window_program::ScratchFolder scratch("kelvo_image_pair_wizard_window");
  const fs::path photos = scratch.path() / "photos";
  if (!MakePhotos(photos)) return window_program::ReportFailures("image_pair_wizard_window", {"no photos"});
  {
    const window_program::Session session(
        {.registryRoot = "Software\\KelvoImagePairWizardWindow", .media = true, .scheme = 0, .language = true});
    KbaDeleteRegKeyW(nullptr, nullptr);
    const kp::ComPtr<IKdaFolder> folder = OpenScannedFolder(session.media(), photos);
    WizardWindow window(screenshot, session.media(), folder.Get());
    window.DoModal();
    failures = window.failures;
    failures.insert(failures.end(), window.photoFailures.begin(), window.photoFailures.end());
    if (!window.saveClicked) failures.push_back("the wizard did not reach its save button");
    CheckPair(photos, failures);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  return window_program::ReportFailures("image_pair_wizard_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "image_pair_wizard_window", RunWizard); }
