// Calls an optional hook: a null pointer does nothing.
#pragma once

template <typename... A>
void call_hook(void (*fn)(A...), A... a) {
  if (fn) fn(a...);
}
