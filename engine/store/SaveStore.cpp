/*
 * Creates the in-memory store lazily, on the first request, and keeps it until another is set.
 */
#include "engine/store/SaveStore.h"

namespace dt {

KeyValueStore& SaveStore::Get() {
    if (!store_) store_ = KeyValueStore::OpenInMemory();
    return *store_;
}

} // namespace dt
