// SPDX-License-Identifier: GPL-3.0-or-later
// The vote table with which the point matchers cluster candidate offsets: a candidate joins the
// first cluster within the tolerances (and within 10 of its b), which then moves to the mean of
// the two; the cluster with the most votes is the best.
#pragma once

struct sOffsetVotes {
  float x[100];
  float y[100];
  int votes[100];
  int a[100];
  int b[100];
  int count;  // clusters in use
  int best;   // the cluster with most votes, -1 when none
  int toleranceX;
  int toleranceY;
  int votesNeeded;
};

// Adds a candidate; x and y become the merged cluster's position when it joined one. 1 when the
// cluster it joined is the best and has reached votesNeeded. A candidate that would open a
// 101st cluster is dropped.
int VoteForOffset(sOffsetVotes* votes, float* x, float* y, int a, int b);
