#pragma once

class QProgressBar;

namespace ProgressBars {

// Shows `value` of 0 to `maximum`, painted by the event loop. QProgressBar repaints at once
// when its value shows a change, and under a card's shadow effect that redraws the whole card
// inside the caller's turn, on every step of a long job.
void showLater(QProgressBar& bar, int maximum, int value);

} // namespace ProgressBars
