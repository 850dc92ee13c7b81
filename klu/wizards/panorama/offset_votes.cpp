// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/offset_votes.h"

#include <cmath>
#include <cstdlib>

// Searches the clusters in order, so the result depends on the order of candidates. Each merge
// averages old and new equally, whatever the vote count.
int VoteForOffset(sOffsetVotes* v, float* x, float* y, int a, int b) {
  for (int i = 0; i < v->count; ++i) {
    if (std::fabs(v->x[i] - *x) > v->toleranceX || std::fabs(v->y[i] - *y) > v->toleranceY ||
        std::abs(v->b[i] - b) > 10)
      continue;
    v->x[i] = (v->x[i] + *x) / 2;
    v->y[i] = (v->y[i] + *y) / 2;
    v->a[i] = (a + v->a[i]) / 2;
    v->b[i] = (b + v->b[i]) / 2;
    ++v->votes[i];
    *x = v->x[i];
    *y = v->y[i];
    // Ties keep the earlier best, and a cluster becomes best only through a merge.
    if (v->best == -1 || v->votes[v->best] < v->votes[i]) v->best = i;
    return v->best == i && v->votes[i] >= v->votesNeeded ? 1 : 0;
  }
  if (v->count >= 100) return 0;
  const int i = v->count++;
  v->x[i] = *x, v->y[i] = *y, v->a[i] = a, v->b[i] = b, v->votes[i] = 1;
  return 0;
}
