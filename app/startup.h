// What start-up needs from the script interpreter.
#pragma once

struct StartHooks {
  bool (*read_script)(const char* path) = nullptr;  // loads into the editor and runs it
};
extern StartHooks start_hooks;
