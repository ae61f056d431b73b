#pragma once
// The program's version: the release number and the source commit it was built from. Replays
// carry it, since another build may play the same input differently.

namespace dt {

const char* ProgramVersion();

} // namespace dt
