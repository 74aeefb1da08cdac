/*
 * Scales a packed RGB frame to a target size by area averaging, so each output pixel is the mean
 * of the source pixels it covers, weighted by how much of each it covers. BuildAxis makes one
 * overlap table per axis. Average reduces each source row across with one table, then adds the
 * result into every target row that row overlaps, using the other table turned around. The frame
 * is read once, and the tables and scratch buffers are members kept between calls.
 */
#include "hosts/area_average.h"

#include <algorithm>
#include <cmath>

namespace huemill::hosts {

void AreaAverager::BuildAxis(int sourceCount, int targetCount, Axis& axis) {
  // The tables depend only on the two counts, so a later call at an unchanged size reuses them.
  if (axis.sourceCount == sourceCount && axis.targetCount == targetCount) return;
  axis.sourceCount = sourceCount;
  axis.targetCount = targetCount;
  axis.targetFirst.assign(1, 0);
  axis.sources.clear();
  axis.weights.clear();
  // Measured in units of 1 ÷ targetCount source pixels, target t spans [t·n, (t + 1)·n) and
  // source s spans [s·m, (s + 1)·m), with n sources and m targets: whole numbers throughout.
  const long long n = sourceCount;
  const long long m = targetCount;
  for (long long t = 0; t < m; ++t) {
    const long long low = t * n;
    const long long high = low + n;
    // Starting at low ÷ m finds the first source that reaches the target. A target's overlaps add
    // up to n, so its weights sum to 1: with 3 sources and 2 targets, target 0 takes sources 0 and
    // 1 at 2/3 and 1/3, and target 1 takes sources 1 and 2 at 1/3 and 2/3.
    for (long long s = low / m; s < n && s * m < high; ++s) {
      const long long overlap = std::min(high, (s + 1) * m) - std::max(low, s * m);
      if (overlap <= 0) continue;
      axis.sources.push_back(static_cast<int>(s));
      axis.weights.push_back(static_cast<float>(static_cast<double>(overlap) / n));
    }
    axis.targetFirst.push_back(static_cast<int>(axis.sources.size()));
  }
  // The same entries turned around, source by source (targets of a source are consecutive and
  // the entries above are in source order within each target, so one pass sorts them).
  std::vector<int> counts(static_cast<std::size_t>(sourceCount) + 1, 0);
  for (const int s : axis.sources) ++counts[static_cast<std::size_t>(s) + 1];
  // Prefix sums turn the counts into each source's first entry. sourceFirst is copied before the
  // loop below uses counts as insertion slots and advances them.
  for (int s = 0; s < sourceCount; ++s) counts[s + 1] += counts[s];
  axis.sourceFirst = counts;
  axis.targetsOf.assign(axis.sources.size(), 0);
  axis.targetWeights.assign(axis.sources.size(), 0);
  for (int t = 0; t < targetCount; ++t) {
    for (int e = axis.targetFirst[t]; e < axis.targetFirst[t + 1]; ++e) {
      const int at = counts[axis.sources[e]]++;
      axis.targetsOf[at] = t;
      axis.targetWeights[at] = axis.weights[e];
    }
  }
}

void AreaAverager::Average(const RgbFrame& frame, int width, int height,
                           std::vector<std::uint32_t>& out) {
  if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0) {
    out.clear();
    return;
  }
  BuildAxis(frame.width, width, across_);
  BuildAxis(frame.height, height, down_);
  row_.resize(static_cast<std::size_t>(frame.width) * 3);
  reduced_.resize(static_cast<std::size_t>(width) * 3);
  // One float triple per output pixel, zeroed on each call because every source row adds into it.
  sums_.assign(static_cast<std::size_t>(width) * height * 3, 0.0f);

  for (int y = 0; y < frame.height; ++y) {
    const std::uint32_t* row = &frame.pixels[static_cast<std::size_t>(y) * frame.width];
    for (int x = 0; x < frame.width; ++x) {
      row_[3 * x] = static_cast<float>((row[x] >> 16) & 0xFF);
      row_[3 * x + 1] = static_cast<float>((row[x] >> 8) & 0xFF);
      row_[3 * x + 2] = static_cast<float>(row[x] & 0xFF);
    }
    for (int t = 0; t < width; ++t) {
      float r = 0, g = 0, b = 0;
      for (int e = across_.targetFirst[t]; e < across_.targetFirst[t + 1]; ++e) {
        const float* p = &row_[3 * static_cast<std::size_t>(across_.sources[e])];
        const float w = across_.weights[e];
        r += w * p[0];
        g += w * p[1];
        b += w * p[2];
      }
      reduced_[3 * t] = r;
      reduced_[3 * t + 1] = g;
      reduced_[3 * t + 2] = b;
    }
    // Adds this row, already reduced across, into each target row it overlaps, at that overlap's
    // weight.
    for (int e = down_.sourceFirst[y]; e < down_.sourceFirst[y + 1]; ++e) {
      float* sum = &sums_[static_cast<std::size_t>(down_.targetsOf[e]) * width * 3];
      const float w = down_.targetWeights[e];
      for (int i = 0; i < width * 3; ++i) sum[i] += w * reduced_[i];
    }
  }

  auto level = [](float sum) {
    // Rounds to the nearest level and clamps it to 0–255 before repacking red into bits 16–23,
    // green into 8–15 and blue into 0–7.
    return static_cast<std::uint32_t>(std::clamp(std::lround(sum), 0L, 255L));
  };
  out.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = (level(sums_[3 * i]) << 16) | (level(sums_[3 * i + 1]) << 8) | level(sums_[3 * i + 2]);
  }
}

}  // namespace huemill::hosts
