/*
 * Registers the provider base and seeds its played notification.
 */
#include "game/ads/IAds.h"

namespace dt {

IAds::IAds() { OnInterstitialPlayed.Add([] {}); }

DT_REGISTER_COMPONENT(IAds)

} // namespace dt
