/*
 * Returns the version the build defines, else a fixed fallback.
 */
#include "app/Version.h"

#ifndef DRIVETOWN_VERSION
#define DRIVETOWN_VERSION "0.1.0+unknown"
#endif

namespace dt {

const char* ProgramVersion() { return DRIVETOWN_VERSION; }

} // namespace dt
