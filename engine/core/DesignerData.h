#pragma once
// Checked access to designer data. A missing or out-of-range value is a configuration fault: the
// operation stops at that point, and the engine's callback boundary logs one line naming it.
// (Empty references throw MissingReference, a ConfigurationFault too: engine/core/Ref.h.)
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace dt {

class ConfigurationFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An index outside a designer array.
class IndexOutOfRange : public ConfigurationFault {
public:
    IndexOutOfRange(long long index, size_t size)
        : ConfigurationFault("index " + std::to_string(index) + " is out of range (size " + std::to_string(size) +
                             ")") {}
    IndexOutOfRange(long long index, size_t size, const char* field)
        : ConfigurationFault(std::string("field '") + field + "' has no entry " + std::to_string(index) + " (size " +
                             std::to_string(size) + ")") {}
};

// Element `i` of a container indexed by designer data; IndexOutOfRange outside it. With `field`,
// the fault names the designer field that holds the array.
template <class Container>
auto& At(Container& c, long long i) {
    if (i < 0 || static_cast<size_t>(i) >= c.size()) throw IndexOutOfRange(i, c.size());
    return c[static_cast<size_t>(i)];
}
template <class Container>
auto& At(Container& c, long long i, const char* field) {
    if (i < 0 || static_cast<size_t>(i) >= c.size()) throw IndexOutOfRange(i, c.size(), field);
    return c[static_cast<size_t>(i)];
}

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

} // namespace dt
