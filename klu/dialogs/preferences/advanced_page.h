// SPDX-License-Identifier: GPL-3.0-or-later
// The advanced page: drawing with OpenGL, and 10-bit colour output through it. Neither box
// stays checked when the host's OpenGL does not offer what it asks for.
#pragma once

#include "klu/dialogs/preferences/setup_page.h"

struct AdvancedValues {
  bool openGL = false, tenBit = false;
  bool operator==(const AdvancedValues&) const = default;
};

class CSetupAdvancedPage : public CSetupValuesPage<AdvancedValues> {
 public:
  static constexpr UINT kTemplate = 3309;
  static constexpr int kOpenGLId = 22291, kOpenGLLabelId = 22624, kTenBitId = 22290, kTenBitLabelId = 22613;
  static constexpr UINT kNoOpenGLText = 32089, kNoTenBitText = 32090;

  CSetupAdvancedPage() : CSetupValuesPage(kTemplate) {}

 protected:
  AdvancedValues FromRecord() override;
  AdvancedValues FromControls() override;
  void Show(const AdvancedValues& values) override;
  AdvancedValues Defaults() override { return {}; }
  void Store(const AdvancedValues& now, const AdvancedValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  // The 10-bit box and its label follow the OpenGL box.
  void EnableControls();
  // A checked box whose support is missing is cleared again, with the message.
  void Refuse(int id, UINT text);
};
