#pragma once
// The rules of the progress bar: its size, its track and the filled pieces of a known fraction or
// of the indeterminate sweep at a moment. The drawing lives in progress_bar.h.

#include <optional>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

inline constexpr float kProgressBarHeight = 34.0f;
inline constexpr float kProgressTrackHeight = 4.0f;
inline constexpr float kProgressLabelTop = 9.0f;  // the label's vertical centre below the bar's top
inline constexpr float kProgressSweepsPerSecond = 0.8f;
inline constexpr float kProgressSweepShare = 0.3f;  // of the width

// The 4 pt strip along the bottom of the bar.
Rect progress_track(const Rect& bar);

// What is filled: the fraction (clamped to 0..1) of the track, none when it is empty; without a
// fraction, the sweep at `seconds` on the input clock: a piece 0.3 of the width starting at
// phase x width, and its copy one width earlier, each clipped to the track and left out when empty.
std::vector<Rect> progress_pieces(const Rect& bar, std::optional<float> fraction, double seconds);

}  // namespace tolvane::ui
