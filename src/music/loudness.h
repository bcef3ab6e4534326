// How loud a sound is as a listener hears it, shared by the sound generator (which sets
// each sound to its asked level) and the asset checks (which hold the 18 sounds together).
#pragma once

#include <vector>

// The loudest 400 ms of the sound, K-weighted as broadcast meters weigh it (a shelf that
// lifts the highs as the head does, and a cut below 40 Hz), in LUFS: dB below a full-scale
// sine, less 0.691. The sound is heard from silence into silence, so a sound shorter than
// the window counts its silence too. Samples run from -1 to 1; -70 for silence.
double loudestMomentary(const std::vector<double>& samples, int rate);

// The mean of the samples: what the sound carries beside its swing, as a share of full scale.
double dcOffset(const std::vector<double>& samples);
