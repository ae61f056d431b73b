/*
 * Registers Payee here once, because several test sources include its header.
 */
#include "tests/game/ads/AdsFixture.h"

namespace dt::test {
DT_REGISTER_COMPONENT(Payee)
} // namespace dt::test
