// The plucked-string model: six masses on quadratic springs, masses 0 and 5
// fixed, mass 1 plucked, mass 4 observed.
#pragma once

// Slider positions of a colour's physical-model panel.
struct PhmParams {
  int speed = 1;    // 0..5
  int tension = 3;  // 0..5
  int decay = 4;    // 0..5
  bool dirty = false;
};

constexpr int phm_max_len = 44100;

// The string: masses 0 and 5 fixed without neighbours, masses 1..4 linked to
// their left and right neighbours.
struct PhmString {
  static constexpr int nr_masses = 6;
  struct Mass {
    bool fixed;
    float x, y, vx, vy;
    int left, right;  // neighbour indexes, -1 for none
  };
  Mass masses[nr_masses];

  // At rest along y with the given spacing, mass 1 plucked sideways.
  explicit PhmString(float spacing);
  // One step: spring forces from the neighbours, damped velocities, moves.
  void step(float speed, float damp);
};

// Length of the sample the settings give (at most phm_max_len).
int phm_length(const PhmParams& p);

// Renders phm_length(p) values (at most max_len) into out and returns the
// count. Values lie near -1..1; with dirty they are soft-clipped to +-0.5.
int obj_render(const PhmParams& p, float* out, int max_len);
