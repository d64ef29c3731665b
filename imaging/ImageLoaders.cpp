#include "imaging/ImageLoaders.h"
