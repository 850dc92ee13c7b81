// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/convert_buffer.h"

#include <array>
#include <cstdint>
#include <type_traits>

#include "kba/tie/channel_conversion.h"

namespace {

constexpr std::array<TIEImageBufferType, 6> kTypes = {
    TIEImageBufferType_Gray8, TIEImageBufferType_BGR8,  TIEImageBufferType_Gray16,
    TIEImageBufferType_BGR16, TIEImageBufferType_GrayF, TIEImageBufferType_RGBAF};

// The channel type of a format.
template <TIEImageBufferType Type>
using Channel = std::conditional_t<TIEBytesPerChannel(Type) == 1, uint8_t,
                                   std::conditional_t<TIEBytesPerChannel(Type) == 2, uint16_t, float>>;

template <typename To, typename From>
To ConvertChannel(From value) {
  if constexpr (std::is_same_v<To, From>) return value;
  else if constexpr (std::is_same_v<From, uint8_t> && std::is_same_v<To, uint16_t>) return TIEWiden8To16(value);
  else if constexpr (std::is_same_v<From, uint8_t>) return TIEUnit8(value);
  else if constexpr (std::is_same_v<From, uint16_t> && std::is_same_v<To, uint8_t>) return TIENarrow16To8(value);
  else if constexpr (std::is_same_v<From, uint16_t>) return TIEUnit16(value);
  else if constexpr (std::is_same_v<To, uint8_t>) return TIEFloatTo8(value);
  else return TIEFloatTo16(value);
}

// A colour pixel as red, green and blue in the order its format stores them.
template <typename T>
struct Rgb {
  T r, g, b;
};

template <TIEImageBufferType Type>
Rgb<Channel<Type>> ReadColour(const Channel<Type>* pixel) {
  if constexpr (Type == TIEImageBufferType_RGBAF) return {pixel[0], pixel[1], pixel[2]};
  else return {pixel[2], pixel[1], pixel[0]};
}

template <TIEImageBufferType Type>
void WriteColour(Channel<Type>* pixel, Rgb<Channel<Type>> colour) {
  if constexpr (Type == TIEImageBufferType_RGBAF) {
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
  } else {
    pixel[0] = colour.b;
    pixel[1] = colour.g;
    pixel[2] = colour.r;
  }
}

template <typename T>
T Grey(Rgb<T> colour) {
  if constexpr (std::is_same_v<T, float>) return TIEFloatGrey(colour.r, colour.g, colour.b);
  else return static_cast<T>(TIEIntegerGrey(colour.r, colour.g, colour.b));
}

// One pixel. A grey from integer colour into floats is the float grey of the channels'
// unit values; every other grey is taken at the source depth and then converted.
template <TIEImageBufferType From, TIEImageBufferType To>
void ConvertPixel(const Channel<From>* in, Channel<To>* out) {
  using S = Channel<From>;
  using D = Channel<To>;
  constexpr bool from_colour = TIEChannels(From) > 1;
  constexpr bool to_colour = TIEChannels(To) > 1;
  if constexpr (!from_colour) {
    const D value = ConvertChannel<D>(in[0]);
    if constexpr (to_colour) WriteColour<To>(out, {value, value, value});
    else out[0] = value;
  } else {
    const Rgb<S> colour = ReadColour<From>(in);
    const Rgb<D> converted{ConvertChannel<D>(colour.r), ConvertChannel<D>(colour.g),
                           ConvertChannel<D>(colour.b)};
    if constexpr (to_colour) WriteColour<To>(out, converted);
    else if constexpr (std::is_same_v<D, float> && !std::is_same_v<S, float>) out[0] = Grey(converted);
    else out[0] = ConvertChannel<D>(Grey(colour));
  }
}

template <TIEImageBufferType From, TIEImageBufferType To>
void ConvertRows(const uint8_t* source, int source_stride, uint8_t* destination, int destination_stride,
                 int width, int height) {
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const Channel<From>*>(source + static_cast<ptrdiff_t>(y) * source_stride);
    auto* out = reinterpret_cast<Channel<To>*>(destination + static_cast<ptrdiff_t>(y) * destination_stride);
    for (int x = 0; x < width; ++x) {
      ConvertPixel<From, To>(in, out);
      in += TIEChannels(From);
      out += TIEChannels(To);
    }
  }
}

using RowConverter = void (*)(const uint8_t*, int, uint8_t*, int, int, int);

template <size_t From, size_t... To>
constexpr std::array<RowConverter, 6> ConvertersFrom(std::index_sequence<To...>) {
  return {(From == To ? nullptr : &ConvertRows<kTypes[From], kTypes[To]>)...};
}

template <size_t... From>
constexpr std::array<std::array<RowConverter, 6>, 6> AllConverters(std::index_sequence<From...>) {
  return {ConvertersFrom<From>(std::make_index_sequence<6>())...};
}

constexpr auto kConverters = AllConverters(std::make_index_sequence<6>());

int TypeIndex(TIEImageBufferType type) {
  for (size_t i = 0; i < kTypes.size(); ++i) {
    if (kTypes[i] == type) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void ConvertBuffer(void* source, int sourceStride, TIEImageBufferType sourceType, void* destination,
                   int destinationStride, TIEImageBufferType destinationType, int width, int height) {
  const int from = TypeIndex(sourceType);
  const int to = TypeIndex(destinationType);
  if (from < 0 || to < 0 || width <= 0 || height <= 0) return;
  const RowConverter converter = kConverters[from][to];
  if (!converter) return;
  converter(static_cast<const uint8_t*>(source), sourceStride, static_cast<uint8_t*>(destination),
            destinationStride, width, height);
}
