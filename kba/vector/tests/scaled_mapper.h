// SPDX-License-Identifier: GPL-3.0-or-later
// A mapper that scales document units by one factor, with no origins: device lengths for pens.
#pragma once

#include "kba/vector/model/mapper.h"

class ScaledMapper {
 public:
  explicit ScaledMapper(double scale) {
    mapper_->AddRef();
    mapper_->Apply(scale, POINT{0, 0}, POINT{0, 0}, 0);
  }
  ~ScaledMapper() { mapper_->Release(); }
  ScaledMapper(const ScaledMapper&) = delete;
  ScaledMapper& operator=(const ScaledMapper&) = delete;
  IOrvMapper* get() const { return mapper_; }

 private:
  COrvMapper* mapper_ = new COrvMapper;
};
