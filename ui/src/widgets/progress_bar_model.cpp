/*
 * Turns a bar's rectangle into the pieces to fill on the track along its bottom: one from the left
 * for a known fraction, else a sweeping segment placed by the clock.
 */
#include "ui/widgets/progress_bar_model.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ui {

Rect progress_track(const Rect& bar) { return {bar.left, bar.bottom - kProgressTrackHeight, bar.right, bar.bottom}; }

std::vector<Rect> progress_pieces(const Rect& bar, std::optional<float> fraction, double seconds) {
  const Rect track = progress_track(bar);
  const float width = track.width();
  std::vector<Rect> pieces;
  const auto add = [&](float from, float to) {
    from = std::clamp(from, track.left, track.right);
    to = std::clamp(to, track.left, track.right);
    // Empty pieces are dropped, so a fraction of 0 yields none.
    if (to > from) pieces.push_back({from, track.top, to, track.bottom});
  };
  if (fraction) {
    // NaN would survive clamp; it means nothing is known to be done.
    const float done = std::isnan(*fraction) ? 0.0f : std::clamp(*fraction, 0.0f, 1.0f);
    add(track.left, track.left + done * width);
    return pieces;
  }
  const double t = seconds * kProgressSweepsPerSecond;
  const auto phase = static_cast<float>(t - std::floor(t));
  const float start = track.left + phase * width;
  const float segment = kProgressSweepShare * width;
  add(start, start + segment);
  // The same segment one width back, so what leaves on the right enters on the left. On a track
  // from 0 to 100, a segment of 25 starting at 90 gives 90 to 100 and 0 to 15.
  add(start - width, start - width + segment);
  return pieces;
}

}  // namespace tolvane::ui
