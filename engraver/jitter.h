// The random source of the small note moves of single-voice tunes.
#pragma once

// a + (b - a) * r / 32768 with r the generator's next 15 bits; seeded from the
// clock on the first call unless seed_random came first.
float random_between(float a, float b);
void seed_random(unsigned seed);
