#pragma once
// The platform services of a headless run: the screen size, fake device cameras, and a link
// opener that starts nothing and only counts the links.
#include "app/CommandLine.h"

namespace dt {

void UseHeadlessPlatform(const DisplayOptions& options);

} // namespace dt
