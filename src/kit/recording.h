// The lines that open and close an input recording of the real game. vexmarch-sim
// replays any script; a recording that opens with the header but lacks the trailer was
// cut short, and the runner says so.
#pragma once

constexpr char kRecordingHeader[] = "# the input of a vexmarch session, for vexmarch-sim";
constexpr char kRecordingTrailer[] = "# presented ";  // followed by the count and " frames"
