// SPDX-License-Identifier: GPL-3.0-or-later
// Base64 (RFC 4648, the standard alphabet with "=" padding and no line breaks): the HTTP proxy's
// credentials travel in it.
#pragma once

#include <string>
#include <string_view>

class CBase64Coding {
 public:
  virtual ~CBase64Coding() = default;

  // Always true: every byte sequence has a text, the empty one the empty text.
  virtual bool Encode(std::string_view bytes, std::string& text) const;
};
