#include "imaging/Resampler.h"
