#pragma once
// Assets under assets/Resources/ loaded by path: Resources::Load<SoundClip>("Sounds/pickup"),
// Resources::LoadAll<SoundClip>("Sounds") (every asset of the folder, sorted by name).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace dt {

class Resources {
public:
    template <class A>
    static std::shared_ptr<A> Load(const std::string& path) {
        std::string error;
        auto a = A::LoadAsset(path, error);
        return a;
    }
    template <class A>
    static std::vector<std::shared_ptr<A>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<A>> out;
        for (const std::string& path : AssetPathsIn(folder)) {
            std::string error;
            if (auto a = A::LoadAsset(path, error)) out.push_back(std::move(a));
            else Log::Warning("Resources: " + error);
        }
        return out;
    }
    // Resource paths ("Sounds/pickup") of the files in a folder, without extension, sorted.
    static std::vector<std::string> AssetPathsIn(const std::string& folder);
};

} // namespace dt
