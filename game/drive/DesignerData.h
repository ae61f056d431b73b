#pragma once
// Checks for designer data that is not a Ref (assets, texts). A missing one is a configuration
// fault like an empty Ref: the operation stops and the engine logs one line naming the field.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dt {

class ConfigurationFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The asset, or a fault "field '<field>' is not set (<what>)".
template <class A>
A& NeedAsset(const std::shared_ptr<A>& asset, const char* field, const char* what) {
    if (!asset) throw ConfigurationFault(std::string("field '") + field + "' is not set (" + what + ")");
    return *asset;
}

inline const std::string& NeedText(const std::string& text, const char* field) {
    if (text.empty()) throw ConfigurationFault(std::string("field '") + field + "' is not set (a text)");
    return text;
}

// Entry `index` of a designer array, or a fault naming the array when the index is outside it.
template <class V>
V& Entry(std::vector<V>& array, long long index, const char* field) {
    if (index < 0 || static_cast<size_t>(index) >= array.size())
        throw ConfigurationFault(std::string("field '") + field + "' has no entry " + std::to_string(index) +
                                 " (size " + std::to_string(array.size()) + ")");
    return array[static_cast<size_t>(index)];
}

} // namespace dt
