// The tuning values of the four planes and the dither, and the planes themselves.
#pragma once

#include <array>
#include <cstdint>

namespace huemill::separation {

// Plane numbers of the display memory; the attribute bit of plane n is 1 << n.
enum class Plane : std::uint8_t { Blu = 0, Grn = 1, Red = 2, Wht = 3 };

constexpr int PlaneIndex(Plane plane) {
  return static_cast<int>(plane);
}
constexpr int PlaneMask(Plane plane) {
  return 1 << PlaneIndex(plane);
}

struct PlaneSettings {
  std::array<float, 4> colourFactor{1.0f, 1.0f, 1.0f, 1.0f};  // by Plane; 0.0–2.0 (level = × 100)
  std::array<std::int16_t, 4> contrast{0, 0, 0, 0};  // by Plane; 0–255 intensity threshold
  std::int16_t ditherDensity = 1;                    // 1–200, the dither threshold
  friend bool operator==(const PlaneSettings&, const PlaneSettings&) = default;
};

}  // namespace huemill::separation
