// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's side of a decoder benchmark timed as whole processes: a child program started
// to read one file and write its pixels to a file, as the peer program it is timed beside does
// with the same input and output. The child is a decoding program of its own beside the
// benchmark, or the benchmark program itself started again.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_spawn.h"
#include "bench/peers/decode_to_file.h"

constexpr char kDecodeProcessFlag[] = "--decode-to";

// The benchmarks the command line selects.
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The main of a program that is its own child: one decode when the command line asks for one
// (--decode-to <name> <input> <output>), else the benchmarks.
inline int RunDecoderBenchmarks(int argc, char** argv, std::span<const ProcessDecoder> decoders) {
  if (argc == 5 && std::strcmp(argv[1], kDecodeProcessFlag) == 0) return DecodeNamed(decoders, argv[2], argv[3], argv[4]);
  return RunBenchmarks(argc, argv);
}

// Whether both files hold the same bytes, and some: the check that two processes wrote the
// same output.
inline bool SameFileBytes(const std::filesystem::path& first, const std::filesystem::path& second) {
  std::ifstream a(first, std::ios::binary);
  std::ifstream b(second, std::ios::binary);
  const std::vector<char> left{std::istreambuf_iterator<char>(a), {}};
  const std::vector<char> right{std::istreambuf_iterator<char>(b), {}};
  return !left.empty() && left == right;
}

// This program started again to decode `input` into `output` once with `decoder`.
inline bool DecodeAsProcess(const ProcessDecoder& decoder, const std::string& input, const std::string& output) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  return SpawnAndWait({self, kDecodeProcessFlag, decoder.name, input, output}, false) == 0;
}

// The decoding program `child` beside the benchmark decoding `input` into `output` once with
// its decoder `name`.
inline bool DecodeInChild(const char* child, const char* name, const std::string& input, const std::string& output) {
  return SpawnAndWait({ProgramBeside(child), name, input, output}, false) == 0;
}
