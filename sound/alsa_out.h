// ALSA output: blocking writes of interleaved signed 16-bit stereo frames.
#pragma once

typedef struct _snd_pcm snd_pcm_t;

class AlsaOut {
 public:
  // Opens and configures the playback device (44100 Hz, 2 periods, a buffer
  // near 2048 frames) and sets period_size to a quarter of the granted buffer.
  // `opened` tells whether it succeeded; failures are reported.
  explicit AlsaOut(const char* dev_name = "default");
  ~AlsaOut();
  AlsaOut(const AlsaOut&) = delete;
  AlsaOut& operator=(const AlsaOut&) = delete;

  // Writes size / 4 frames (2 shorts each). A failed write loses the period:
  // the device is prepared again, "buffer not full" printed and false returned.
  bool write(const short* frames);

  unsigned size = 4096;  // after opening: the granted buffer in frames
  bool opened = false;

 private:
  snd_pcm_t* pcm = nullptr;
  char dev[64] = {};
};
