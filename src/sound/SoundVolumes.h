// Brings the playing channels to the volumes the options give now (the settings screen moves them
// while a slider is dragged): music, voice effects and sound effects.  A music fade or a music lowered
// for a voice keeps its own volume; the voice takes its volume when the next one starts.
#pragma once

namespace tsumugi {

void ApplyOptionVolumes();

}  // namespace tsumugi
