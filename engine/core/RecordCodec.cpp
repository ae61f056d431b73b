/*
 * Handles a record by passing each field to that field's own codec, found through the member list.
 * Nested records work by recursion, since a member's codec may itself be a RecordCodec.
 */
#include "engine/core/RecordCodec.h"

#include <nlohmann/json.hpp>

namespace dt {

// Fields are written as their keys are met, so after a failure those read before the bad key keep
// their new values.
bool RecordCodec::Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const {
    if (!j.is_object()) {
        error = "expected an object, got " + JsonKind(j);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Member* member = nullptr;
        for (const Member& m : members_)
            if (m.name == it.key()) member = &m;
        if (!member) {
            std::string known;
            for (const Member& m : members_) known += (known.empty() ? "" : ", ") + m.name;
            error = "unknown field '" + it.key() + "' (fields: " + known + ")";
            return false;
        }
        std::string e;
        if (!member->codec->Read(it.value(), member->at(value), ctx, e)) {
            // Each level adds its field name in front, giving for example "field 'a': field 'b':
            // expected an object, got ...".
            error = "field '" + member->name + "': " + e;
            return false;
        }
    }
    return true;
}

Json RecordCodec::Write(const void* value) const {
    Json o = Json::object();
    for (const Member& m : members_) o[m.name] = m.codec->Write(At(m, value));
    return o;
}

void RecordCodec::Copy(const void* from, void* to, const RemapFn& remap) const {
    for (const Member& m : members_) m.codec->Copy(At(m, from), m.at(to), remap);
}

// The record claims no address itself; the answer is true only if the codec of some field claims
// it.
bool RecordCodec::OwnsAddress(const void* value, const void* address) const {
    for (const Member& m : members_)
        if (m.codec->OwnsAddress(At(m, value), address)) return true;
    return false;
}

} // namespace dt
