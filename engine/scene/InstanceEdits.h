#pragma once
// What an instance object ({"instance": "$Name", ...}) changes in the template it copies: its
// own name and placement, overrides of fields and properties by path, and objects it adds under
// or beside the template's objects. Paths are relative to the instance's root ("" is the root).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"

#include "engine/core/TypeRegistry.h"

namespace dt {

// An override key "Path:Type.field" (a component field) or "Path.property" (an object property);
// ":Type.field" and ".property" name the instance root, and "Type[1]" the second component of
// that type on the object.
struct OverrideKey {
    std::string path;
    std::string type;     // empty for an object property
    int index = 0;        // which component of that type, 0 for the first
    std::string member;   // field or property name
};
std::optional<OverrideKey> ParseOverrideKey(const std::string& key, std::string& error);

// The object properties an override may set ("name" is the instance's own key only).
bool IsOverridableProperty(const std::string& name);

struct AddedObject {
    const Json* definition;
    std::string pointer;
};

struct Override {
    OverrideKey key;
    const Json* value;
    std::string pointer;
};

struct InstanceEdits {
    std::string templateName;   // "$City"
    std::string file;           // where the instance is written
    std::string pointer;
    std::vector<Override> overrides;
    std::vector<AddedObject> components;                    // added to the root
    std::map<std::string, std::vector<AddedObject>> under;  // appended under the object at the path
    std::map<std::string, std::vector<AddedObject>> before; // inserted before the object at the path
    std::map<std::string, std::vector<AddedObject>> after;  // inserted after it
    // Paths of `under`/`before`/`after` that matched an object while the template was built.
    std::map<std::string, bool> usedUnder, usedBefore, usedAfter;

    // Reads the instance's keys; problems go to `errors` (with file and pointer).
    static InstanceEdits Parse(const Json& def, const std::string& file, const std::string& pointer,
                               std::vector<DataError>& errors);
    // Errors for every add/insert path that named no object of the template.
    void ReportUnused(std::vector<DataError>& errors) const;
};

} // namespace dt
