#pragma once
// Finding objects and components by path in a level's objects array before it is loaded, so a
// test can patch the designer data of a shared fixture.
#include <stdexcept>
#include <string>

#include "engine/scene/SceneLoader.h"

namespace dt::test {

// The definition of the object at `path` ("UI/HUD/Fuel") in `objects`.
inline Json& ObjectIn(Json& objects, const std::string& path) {
    Json* list = &objects;
    Json* found = nullptr;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        for (Json& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path + " in the test level");
        if (slash == std::string::npos) return *found;
        list = &(*found)["children"];
        start = slash + 1;
    }
}

// The definition of the component `type` on the object at `path` in `objects`.
inline Json& ComponentIn(Json& objects, const std::string& path, const std::string& type) {
    for (Json& c : ObjectIn(objects, path)["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + path + " in the test level");
}

} // namespace dt::test
