/*
 * Defines the shared starting styles; sliders get a sunken track and grid.
 */
#include "toolkit/types.h"

Style button_style(0, 0, 0), ext_rbut_style(0, 0, 0), checkbox_style(0, 0, 0);
SliderStyle slider_style(1, true);
