// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a title: the sound program mixes the title's mix list into 48 kHz 16-bit stereo
// PCM on its standard output, and a worker forwards it into the encoder's pipe in blocks of at
// most one second, each behind a 16-byte header (the block's time in seconds as a float64, its
// byte count as an int32, 4 bytes not used). The same program measures the length of a sound
// file.
#pragma once

#include <string>

#include "kmo/engine/kmo_stated_object.h"

// The sound program's file name, beside the program or on the search path.
extern const char kSoundProgram[];

class CAudioProcessor : public CKmoStatedObject {
 public:
  CAudioProcessor() = default;
  ~CAudioProcessor() override;

  // Keeps a duplicate of the handle (one held before is closed) and the mix list's path without
  // its ".cfg"; the caller closes its own handle.
  void SetOutput(HANDLE output, const std::wstring& base);
  // Runs the sound program on the mix list and forwards what it writes until it ends or a stop
  // is asked for ("break" on its input then), then closes the output.
  HRESULT Run() override;

 private:
  void CloseOutput();
  // Forwards the program's output, block by block, until its end or a stop.
  void Forward(int input, int output);

  std::wstring m_strBase;
  HANDLE m_hOutput = nullptr;
};
