// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's colour profile commands on real pictures through their dialogs: assigning keeps
// the pixels and embeds the profile that exiftool reads back from the saved TIFF (the format
// that keeps a photo's profile when the picture is saved with a chosen format), converting
// matches lcms2's tificc within a colour difference of 1 (CIE 1976, as transicc computes Lab),
// each as one undo step that undo takes back; a profile of other colours is refused and
// changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_icm.h"
#include "klu/editor/color_profile_dialogs.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/data_home.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

const fs::path kGhostscript = fs::path(kp::WideToUtf8(kSystemColorProfileFolder)) / "ghostscript";
const fs::path kWide = kGhostscript / "a98.icc";

std::string Tool(const std::string& program, const std::vector<std::string>& args) {
  const kelvo::test::RunResult run = RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

std::string Description(const fs::path& file) {
  return Tool("/usr/bin/exiftool", {"-s3", "-ProfileDescription", file.string()});
}

// The Lab values of every pixel of an 8-bit picture read in the profile, by transicc.
std::vector<double> LabOf(const fs::path& picture, const fs::path& profile, const fs::path& scratch) {
  const std::string text = Tool("/usr/bin/convert", {picture.string(), "-depth", "8", "-compress", "none", "ppm:-"});
  std::istringstream in(text);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  std::ofstream lines(scratch);
  for (int i = 0, value = 0; i < width * height * 3 && in >> value; ++i) lines << value << ((i % 3 == 2) ? "\n" : " ");
  lines.close();
  const std::string lab =
      Tool("/bin/sh", {"-c", "transicc -i '" + profile.string() + "' -o '*Lab' -n < '" + scratch.string() +
                                 "' 2>/dev/null | tail -n " + std::to_string(width * height)});
  std::istringstream out(lab);
  std::vector<double> values;
  for (double v = 0; out >> v;) values.push_back(v);
  EXPECT_EQ(values.size(), static_cast<size_t>(width * height * 3));
  return values;
}

class ProfileCommands : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    dataHome_ = std::make_unique<ScopedDataHome>(folder_ / "data");
    KimICMSetUseICM(1);
    source_ = OpenPlasma(3, "24x16");
  }
  void TearDown() override {
    KimICMSetUseICM(0);
    EditorViewFixture::TearDown();
    dataHome_.reset();
  }

  // Runs the command; its dialog takes the profile (installed first, as browsing does, when it
  // is not listed) and the intent entry, and each further action answers the next window.
  void RunCommand(UINT id, const fs::path& profile, int intentIndex, std::function<void(HWND)> then = nullptr) {
    kp::ui::null_host::WhenIdle([=] {
      const HWND dialog = ::GetActiveWindow();
      const int listId = id == IDM_GLOBAL_CONVERTICC ? CDlgConvertICC::kList : CDlgAssignICC::kList;
      auto* list = static_cast<CColorProfileComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, listId)));
      const std::wstring path = kp::Utf8ToWide(profile.string());
      int index = FindColorProfileInList(*list, path.c_str());
      if (index < 0) index = InstallColorProfile(*list, path.c_str());
      list->SetCurSel(index);
      if (id == IDM_GLOBAL_CONVERTICC) {
        SendDlgItemMessageW(dialog, CDlgConvertICC::kIntentList, CB_SETCURSEL, static_cast<WPARAM>(intentIndex), 0);
      }
      SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
    if (then) kp::ui::null_host::WhenIdle([then] { then(::GetActiveWindow()); });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, id, 0);
  }

  fs::path Save(const std::string& name) {
    const fs::path path = folder_ / name;
    EXPECT_EQ(SaveWithShownFormat(kp::Utf8ToWide(path.string())), 1);
    return path;
  }
  std::wstring NewestStep() const {
    std::vector<std::wstring> names;
    view_->Document().ListUndoNames(names);
    return names.empty() ? std::wstring() : names.front();
  }
  std::string Differences(const fs::path& a, const fs::path& b) {
    return RunProgram("/usr/bin/compare", {"-metric", "AE", a.string(), b.string(), "null:"}).err;
  }

  std::unique_ptr<ScopedDataHome> dataHome_;
  fs::path source_;
};

TEST_F(ProfileCommands, AssigningEmbedsTheProfileAndKeepsThePixels) {
  EXPECT_EQ(view_->QueryCommandState(IDM_GLOBAL_ASSIGNICC), 1);
  RunCommand(IDM_GLOBAL_ASSIGNICC, kWide, 0);
  EXPECT_EQ(view_->Document().UndoReach(), 1);
  EXPECT_EQ(NewestStep(), L"Assign color profile");
  const fs::path assigned = Save("assigned.tif");
  EXPECT_EQ(Description(assigned), Description(kWide));
  EXPECT_EQ(Differences(source_, assigned), "0");

  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
  EXPECT_EQ(Description(Save("undone.tif")), "");
}

TEST_F(ProfileCommands, AProfileOfOtherColoursIsRefusedAndChangesNothing) {
  for (const UINT id : {IDM_GLOBAL_ASSIGNICC, IDM_GLOBAL_CONVERTICC}) {
    std::wstring told;
    RunCommand(id, kGhostscript / "ps_cmyk.icc", 0, [&told](HWND box) {
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t line[512]{};
        GetWindowTextW(child, line, 512);
        if (wcslen(line) > told.size()) told = line;
      }
      SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
    wchar_t expected[512] = {};
    LoadStringW(module_, 30751, expected, 512);
    EXPECT_EQ(told, expected) << id;
    EXPECT_EQ(view_->Document().UndoReach(), 0) << id;
  }
  EXPECT_EQ(Differences(source_, Save("kept.tif")), "0");
}

TEST_F(ProfileCommands, ConvertingMatchesTificcAndUndoBringsThePixelsBack) {
  const fs::path tiff = folder_ / "photo.tif", expected = folder_ / "expected.tif";
  // A plain TIFF: ImageMagick's would carry chromaticity tags, which tificc takes in place of the
  // input profile.
  Tool("/usr/bin/vips", {"copy", source_.string(), tiff.string()});
  // The third intent entry is relative colorimetric, lcms2's intent 1.
  Tool("/usr/bin/tificc", {"-i*sRGB", "-o" + kWide.string(), "-t1", tiff.string(), expected.string()});

  RunCommand(IDM_GLOBAL_CONVERTICC, kWide, 2);
  EXPECT_EQ(view_->Document().UndoReach(), 1);
  EXPECT_EQ(NewestStep(), L"Convert to color profile");
  const fs::path converted = Save("converted.tif");
  EXPECT_EQ(Description(converted), Description(kWide));
  EXPECT_NE(Differences(source_, converted), "0");

  const std::vector<double> ours = LabOf(converted, kWide, folder_ / "ours.txt");
  const std::vector<double> theirs = LabOf(expected, kWide, folder_ / "theirs.txt");
  ASSERT_EQ(ours.size(), theirs.size());
  double worst = 0;
  for (size_t i = 0; i + 2 < ours.size(); i += 3) {
    worst = std::max(worst, std::hypot(ours[i] - theirs[i], ours[i + 1] - theirs[i + 1], ours[i + 2] - theirs[i + 2]));
  }
  EXPECT_LT(worst, 1.0);

  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
  const fs::path undone = Save("undone.tif");
  EXPECT_EQ(Differences(source_, undone), "0");
  EXPECT_EQ(Description(undone), "");
}

}  // namespace
