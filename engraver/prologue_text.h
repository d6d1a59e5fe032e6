// The fixed drawing procedures of every document (engraver/prologue.ps).
#pragma once

extern const char prologue_text[];
