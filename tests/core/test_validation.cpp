#include "instrument_core/validation.h"
