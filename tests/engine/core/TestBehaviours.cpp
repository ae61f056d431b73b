/*
 * Registers both test behaviours, so that scenes can create them by type name.
 */
#include "tests/engine/core/TestBehaviours.h"

namespace dt::test {
DT_REGISTER_COMPONENT(Recorder)
DT_REGISTER_COMPONENT(Linker)
} // namespace dt::test
