// Wake-up of the event loop from other threads and from the SIGINT handler.
#pragma once

// The descriptor the loop polls besides the X connection (created on first use).
int wake_fd();
// Async-signal-safe.
void wake_loop();
// Empties the wake-up counter.
void drain_wake();
// Posters call wake_loop whenever they make an empty queue non-empty, so the
// descriptor stays readable while anything posted waits for the loop: a wait
// that starts after the loop found nothing to do can never miss a post.
