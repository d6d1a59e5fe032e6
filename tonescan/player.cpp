/*
 * Plays the recording on a thread of its own, one period at a time: fill the buffer, post the
 * marker if it moved, write to the device. PlayState's atomics link it to the GUI side, which asks
 * for a stop through stop_request and sees from playing whether a play still runs.
 */
#include "tonescan/player.h"

#include <thread>
#include <vector>

#include "sound/alsa_out.h"
#include "sound/rate.h"
#include "tonescan/play_position.h"
#include "tonescan/view_geometry.h"

void play_wave(const PlayJob& job, PlayState& state) {
  {
    AlsaOut out(job.device);
    if (out.opened) {
      // A stereo frame is two 16-bit samples, 4 bytes, so a size of 4096 gives 1024 frames.
      const int n = int(out.size / 4);
      std::vector<int16_t> buf(2 * size_t(n));
      int64_t pos = play_start(job.frame, job.frames, job.wave.samples);
      PlayMarker marker;
      marker.last = state.play_column.load(std::memory_order_relaxed);
      while (!state.stop_request.load(std::memory_order_relaxed)) {
        bool end = fill_play_period(job.wave, pos, n, buf.data());
        int old_col, new_col;
        if (marker.step(pos, job.wave.samples, state.selected_column.load(std::memory_order_relaxed),
                        old_col, new_col)) {
          state.play_column.store(new_col, std::memory_order_relaxed);
          if (job.post) job.post(uev_play_position, old_col, new_col);
        }
        out.write(buf.data());
        pos += n;
        if (end) break;
      }
    }
  }  // the device is closed before the end is reported
  if (job.post) job.post(uev_play_ended, 0, 0);
  // Comes last, because once it is clear toggle_play may start another thread on the same state.
  state.playing.store(false, std::memory_order_release);
}

namespace {
void play_thread(PlayJob job, PlayState* state) { play_wave(job, *state); }
}  // namespace

bool toggle_play(const PlayJob& job, PlayState& state) {
  if (state.playing.load(std::memory_order_acquire)) {
    state.stop_request.store(true, std::memory_order_relaxed);
    return false;
  }
  // Set here and not in the thread, so that a second press before the thread runs counts as a
  // stop.
  state.playing.store(true, std::memory_order_relaxed);
  state.stop_request.store(false, std::memory_order_relaxed);
  // The job is copied, but state is shared by pointer and must outlive the detached thread.
  std::thread(play_thread, job, &state).detach();
  return true;
}
