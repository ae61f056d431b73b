#pragma once
// Sets the asset root for one command (--assets DIR) and puts the previous one back after it.
#include <filesystem>
#include <string>

#include "engine/core/Assets.h"

namespace dt {

class AssetRootScope {
public:
    explicit AssetRootScope(const std::string& root) : previous_(Assets::Root()) {
        if (root.empty()) return;
        std::error_code ec;
        ok_ = std::filesystem::is_directory(root, ec);
        if (ok_) Assets::SetRoot(root);
    }
    ~AssetRootScope() { Assets::SetRoot(previous_); }
    AssetRootScope(const AssetRootScope&) = delete;
    AssetRootScope& operator=(const AssetRootScope&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = true;
};

} // namespace dt
