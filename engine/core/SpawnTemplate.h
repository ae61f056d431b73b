#pragma once
// A spawn template: an object tree described in JSON, copied by Instantiate.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace dt {

struct SpawnTemplate {
    std::string name;
    std::shared_ptr<const nlohmann::json> definition;
    std::string file;      // where it was defined, for error messages
    std::string pointer;   // JSON pointer of the definition in that file
    std::shared_ptr<const nlohmann::json> document;   // the scene file it belongs to (for its sibling templates)
    explicit operator bool() const { return static_cast<bool>(definition); }
};

} // namespace dt
