// SPDX-License-Identifier: GPL-3.0-or-later
// The filter of an archive listing: the standard filter's conditions turned into a condition
// on the Images table, rebuilt by every preparation. User texts and wildcards reach SQL only
// as bound values; their own % and _ are matched literally.
#pragma once

#include <optional>

#include "kba/catalog/archive_folders.h"
#include "kba/media/filter_std.h"

class CKdaArchiveFilter final : public CKdaFilterStd {
 public:
  using CKdaFilterStd::CKdaFilterStd;

  // The standard preparation, then the condition; an error of the former is returned and
  // leaves the old condition.
  HRESULT Prepare() override;
  // The standard groups without 0x400, 0x800 and 0x1000, with the medium group 0x200.
  HRESULT GetCapabilities(uint32_t* capabilities) override;
  // The condition of the last preparation; null when it restricts nothing.
  const ArchiveCondition* GetWhereClause() const { return clause_ ? &*clause_ : nullptr; }

 private:
  std::optional<ArchiveCondition> clause_;
};
