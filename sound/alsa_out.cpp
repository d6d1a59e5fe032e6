/*
 * Plays 16-bit stereo through ALSA with blocking writes. The constructor negotiates the hardware
 * parameters step by step and sets opened only after the last one succeeds; an early return leaves
 * opened false, which makes write refuse and lets the destructor close the device without
 * draining. size and period_size take their final values from the granted buffer, so callers must
 * size their frames after construction.
 */
#include "sound/alsa_out.h"

#include <alsa/asoundlib.h>

#include <cstdio>

#include "sound/rate.h"
#include "score/msg.h"

namespace {
constexpr unsigned wanted_rate = 44100;
}

AlsaOut::AlsaOut(const char* dev_name) {
  std::snprintf(dev, sizeof dev, "%s", dev_name);
  flush_denormals();  // constructed by the thread that plays
  if (snd_pcm_open(&pcm, dev, SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    pcm = nullptr;
    report("Error opening PCM device %s (maybe it's busy)", dev);
    return;
  }
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) {
    report("Can not configure this PCM device.");
    return;
  }
  if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
    report("Error setting access.");
    return;
  }
  if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0) {
    report("Error setting format.");
    return;
  }
  // Let ALSA convert when the hardware has another rate: our frames are 44100 Hz.
  snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
  unsigned rate = wanted_rate;
  if (snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0) {
    report("Error setting rate.");
    return;
  }
  if (rate != wanted_rate) {
    // Playing at another rate would change pitch and tempo.
    report("The rate %d Hz is not supported, using %d Hz instead.", int(wanted_rate), int(rate));
    return;
  }
  if (snd_pcm_hw_params_set_channels(pcm, hw, 2) < 0) {
    report("Error setting channels");
    return;
  }
  if (snd_pcm_hw_params_set_periods(pcm, hw, 2, 0) < 0) {
    report("Error setting periods");
    return;
  }
  // Before opening, size is 4096, so this asks for 4096 * 2 / 4 = 2048 frames. ALSA may grant
  // another number: below 4 the period would be 0 frames, and a quarter above max_period_size is
  // refused.
  snd_pcm_uframes_t frames = size * 2 / 4;
  if (snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &frames) < 0 || frames < 4 ||
      frames / 4 > static_cast<snd_pcm_uframes_t>(max_period_size)) {
    report("Error setting buffersize");
    return;
  }
  if (snd_pcm_hw_params(pcm, hw) < 0) {
    report("Error setting HW params");
    return;
  }
  // From here on size counts granted frames; 2048 of them give a period_size of 512.
  size = static_cast<unsigned>(frames);
  period_size = static_cast<int>(size / 4);
  opened = true;
}

bool AlsaOut::write(const short* frames) {
  if (!opened) return false;
  snd_pcm_uframes_t left = size / 4;
  while (left > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, frames, left);
    // An underrun leaves the device in a state that refuses writes until it is prepared again.
    if (n <= 0) {
      snd_pcm_prepare(pcm);
      std::puts("buffer not full");
      std::fflush(stdout);
      return false;
    }
    // A write may take fewer frames than asked, so the pointer moves on by two shorts for each
    // frame taken.
    frames += n * 2;
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  return true;
}

AlsaOut::~AlsaOut() {
  if (!pcm) return;
  if (opened) snd_pcm_drain(pcm);
  if (snd_pcm_close(pcm) < 0 && opened) report("Error closing PCM device %s", dev);
}
