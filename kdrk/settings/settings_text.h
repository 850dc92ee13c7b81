// SPDX-License-Identifier: GPL-3.0-or-later
// The C number format for the calling thread while a settings file is written or read.
#pragma once

#include <locale.h>

namespace kdrk {

// Switches the calling thread to the "C" locale for its lifetime and restores the thread's
// previous locale afterwards; other threads keep theirs.
class CLocaleScope {
 public:
  CLocaleScope() : c_locale_(newlocale(LC_ALL_MASK, "C", nullptr)) {
    if (c_locale_) previous_ = uselocale(c_locale_);
  }
  ~CLocaleScope() {
    if (!c_locale_) return;
    uselocale(previous_);
    freelocale(c_locale_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t c_locale_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

}  // namespace kdrk
