// Test programs without windows still link the toolkit's event loop (through
// alert): they get empty handlers from here.
void handle_uev(int, int, int) {}
void exit_hook() {}
