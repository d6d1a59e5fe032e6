// What start-up needs from the sound engine and the script interpreter.
#pragma once

struct StartHooks {
  bool (*mix_period)(float* first, float* second) = nullptr;  // JACK fill
  void (*alloc_sound_bufs)() = nullptr;
  bool (*read_script)(const char* path) = nullptr;  // loads into the editor and runs it
};
extern StartHooks start_hooks;
