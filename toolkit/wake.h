// Wake-up of the event loop from other threads and from the SIGINT handler.
#pragma once

// The descriptor the loop polls besides the X connection (created on first use).
int wake_fd();
// Async-signal-safe.
void wake_loop();
// Empties the wake-up counter.
void drain_wake();

// The loop marks itself waiting before it sleeps; posters wake it only then.
void set_loop_waiting(bool on);
void wake_if_waiting();
