// The default window and tray icon: a rounded square, blue at the top fading to violet,
// carrying a white "T". Computed at compile time into read-only data.
#include <array>
#include <cstdint>

#include "context/app_context.hpp"

namespace tovren::context {
namespace {

constexpr int kSide = 32;
constexpr int kRadius = 7;

constexpr std::uint8_t mix(int from, int to, int step, int steps) {
  return static_cast<std::uint8_t>(from + (to - from) * step / steps);
}

// Coverage of the rounded square at the centre of pixel (x, y), 0..255, with a soft edge.
constexpr int square_coverage(int x, int y) {
  const int cx = x < kRadius ? kRadius : (x > kSide - 1 - kRadius ? kSide - 1 - kRadius : x);
  const int cy = y < kRadius ? kRadius : (y > kSide - 1 - kRadius ? kSide - 1 - kRadius : y);
  const int dx = (x - cx) * 4;
  const int dy = (y - cy) * 4;
  const int d2 = dx * dx + dy * dy;  // in sixteenths of a pixel squared
  const int inner = (kRadius * 4 - 2) * (kRadius * 4 - 2);
  const int outer = (kRadius * 4 + 2) * (kRadius * 4 + 2);
  if (d2 <= inner) return 255;
  if (d2 >= outer) return 0;
  return 255 * (outer - d2) / (outer - inner);
}

constexpr bool in_letter(int x, int y) {
  const bool bar = y >= 8 && y <= 11 && x >= 8 && x <= 23;
  const bool stem = y >= 12 && y <= 24 && x >= 14 && x <= 17;
  return bar || stem;
}

constexpr std::array<std::uint8_t, kSide * kSide * 4> make_icon() {
  std::array<std::uint8_t, kSide * kSide * 4> pixels{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int i = (y * kSide + x) * 4;
      const int alpha = square_coverage(x, y);
      if (in_letter(x, y)) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
      } else {
        pixels[i] = mix(0x1f, 0x7b, y, kSide - 1);
        pixels[i + 1] = mix(0x8f, 0x2f, y, kSide - 1);
        pixels[i + 2] = mix(0xff, 0xf7, y, kSide - 1);
      }
      pixels[i + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return pixels;
}

constexpr auto kIcon = make_icon();
static_assert(kIcon.size() == 4096);

}  // namespace

IconImage default_window_icon() { return IconImage{kSide, kSide, kIcon}; }

}  // namespace tovren::context
