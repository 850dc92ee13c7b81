// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder path's renderer with its output on a real pipe, read by a thread of the test:
// one packet per progressive frame at the disc's 720 columns with 4:2:0 chroma, the first
// marked, two fields woven into one frame, the antiflicker filter's weights, a wider frame
// resampled, and every frame written before the output ends.
#include "kmo/engine/avs_encoder_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kmo/engine/tests/pipe_reader.h"

namespace {

using kmo_test::PipeReader;

struct Packet {
  double t;
  int first;
  std::string bytes;
};

class EncoderFeed : public testing::Test {
 protected:
  // Frames of the size, each filled by the rule (row, column, lane -> value), pushed in turn; the
  // packets the encoder would read.
  std::vector<Packet> Feed(int width, int height, BOOL interlaced, int antiflicker,
                           const std::vector<std::function<float(int, int, int)>>& frames) {
    PipeReader encoder;
    const SSlideshowFrameFormat format{width, height, 1};
    auto* renderer = new CSlideshowRenderer_AVSEncoder(&format, interlaced);
    renderer->SetOutput(encoder.WriteEnd(), 3, 2, antiflicker);
    encoder.CloseWriteEnd();  // the renderer holds its own
    EXPECT_EQ(renderer->Open(), S_OK);
    for (size_t i = 0; i < frames.size(); ++i) {
      auto* buffer = new CSlideshowBuffer(&format);
      float* floats = buffer->GetFloatForWrite();
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          for (int lane = 0; lane < 4; ++lane) floats[(static_cast<size_t>(y) * width + x) * 4 + lane] = frames[i](y, x, lane);
        }
      }
      EXPECT_EQ(renderer->PushFrame(0.04 * static_cast<double>(i), buffer), S_FALSE);
      buffer->Release();
    }
    EXPECT_EQ(renderer->Close(), S_OK);
    renderer->Release();
    const std::string& stream = encoder.Stream();
    std::vector<Packet> packets;
    for (size_t at = 0; at + 16 <= stream.size();) {
      Packet packet{};
      int size = 0;
      std::memcpy(&packet.t, stream.data() + at, 8);
      std::memcpy(&packet.first, stream.data() + at + 8, 4);
      std::memcpy(&size, stream.data() + at + 12, 4);
      packet.bytes = stream.substr(at + 16, static_cast<size_t>(size));
      at += 16 + static_cast<size_t>(size);
      packets.push_back(std::move(packet));
    }
    return packets;
  }
  static int Luma(const Packet& packet, int row, int column) {
    return static_cast<unsigned char>(packet.bytes[static_cast<size_t>(row) * 720 + column]);
  }
};

TEST_F(EncoderFeed, EachProgressiveFrameIsOnePacketAtTheDiscWidth) {
  const auto grey = [](int, int, int lane) { return lane == 0 ? 0.5f : 0.25f; };
  const auto packets = Feed(720, 576, FALSE, 0, {grey, grey, grey});
  ASSERT_EQ(packets.size(), 3u) << "every frame written before the output ends";
  for (size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(packets[i].bytes.size(), 622080u);
    EXPECT_EQ(packets[i].first, i == 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(packets[i].t, 0.04 * static_cast<double>(i));
  }
  EXPECT_EQ(Luma(packets[0], 300, 400), 128) << "255 x 0.5 to the nearest byte";
  EXPECT_EQ(static_cast<unsigned char>(packets[0].bytes[720 * 576 + 100]), 64) << "Cb";
}

TEST_F(EncoderFeed, TwoFieldsAreWovenIntoOneFrameWithTheFirstFieldsTime) {
  const auto white = [](int, int, int lane) { return lane == 0 ? 1.0f : 0.5f; };
  const auto black = [](int, int, int lane) { return lane == 0 ? 0.0f : 0.5f; };
  const auto packets = Feed(720, 8, TRUE, 0, {white, black});
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_DOUBLE_EQ(packets[0].t, 0.0);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(Luma(packets[0], row, 10), row % 2 == 0 ? 255 : 0) << row;
}

TEST_F(EncoderFeed, TheAntiflickerFilterWeighsEachRowPair) {
  const auto line = [](int row, int, int lane) { return lane == 0 ? (row == 2 ? 1.0f : 0.0f) : 0.5f; };
  const auto packets = Feed(720, 8, FALSE, 1, {line});
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(Luma(packets[0], 2, 10), 191);
  EXPECT_EQ(Luma(packets[0], 3, 10), 64);
  EXPECT_EQ(Luma(packets[0], 1, 10), 0);
}

TEST_F(EncoderFeed, AWiderFrameIsResampledTo720Columns) {
  const auto ramp = [](int, int x, int lane) { return lane == 0 ? static_cast<float>(x) / 767 : 0.5f; };
  const auto packets = Feed(768, 8, FALSE, 0, {ramp});
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].bytes.size(), 1080u * 8);
  EXPECT_LE(Luma(packets[0], 4, 0), 1);
  EXPECT_GE(Luma(packets[0], 4, 719), 254);
  EXPECT_NEAR(Luma(packets[0], 4, 360), 128, 2);
  EXPECT_EQ(static_cast<unsigned char>(packets[0].bytes[720 * 8 + 359]), 128) << "360 chroma columns";
}

}  // namespace
