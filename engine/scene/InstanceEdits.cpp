/*
 * Turns the JSON of an instance object into an InstanceEdits record, and later reports the
 * placements that matched nothing. Parse walks the known keys, splits override keys into path,
 * type, index and member, and files added objects under the path they attach to. The record holds
 * pointers into the JSON given to Parse, so that document must outlive it. A bad entry adds an
 * error and is skipped, and the rest of the instance is still read. ReportUnused depends on the
 * used maps, which the scene builder fills while it copies the template.
 */
#include "engine/scene/InstanceEdits.h"

#include <set>

namespace dt {

namespace {

// Accepts names joined by single slashes, and the empty path. A colon is refused because it parts
// path from type in an override key: "Body/Wheel" passes, while "/Body", "Body//Wheel" and
// "Body:X" do not.
bool IsPlainPath(const std::string& path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos) return false;
    return path.find(':') == std::string::npos;
}

// Reads {"Path": [OBJECT, ...], ...} into `into`; `allowRoot` accepts "" (the instance root).
void ReadPlacements(const Json& value, const std::string& ptr, const std::string& file, bool allowRoot,
                    std::map<std::string, std::vector<AddedObject>>& into, std::vector<DataError>& errors) {
    if (!value.is_object()) {
        errors.push_back({file, ptr, "expected an object of \"Path\": [objects]"});
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string kptr = ptr + "/" + EscapePointer(it.key());
        // The empty key passes IsPlainPath, so the insert keys need the second test: a template's
        // root is no child of the template and has no place before or after it.
        if (!IsPlainPath(it.key()) || (!allowRoot && it.key().empty())) {
            errors.push_back({file, kptr, "'" + it.key() + "' is not a path of names"});
            continue;
        }
        if (!it->is_array()) {
            errors.push_back({file, kptr, "expected an array of objects"});
            continue;
        }
        // The entry is made even for an empty array, so ReportUnused still catches a wrong path
        // that adds nothing.
        auto& list = into[it.key()];
        for (size_t i = 0; i < it->size(); ++i) list.push_back({&(*it)[i], kptr + "/" + std::to_string(i)});
    }
}

void ReportUnusedOf(const std::map<std::string, std::vector<AddedObject>>& placements,
                    const std::map<std::string, bool>& used, const InstanceEdits& edits, const char* key,
                    std::vector<DataError>& errors) {
    for (const auto& [path, list] : placements) {
        // Being in the map is what counts as used; the stored bool is not looked at.
        if (used.count(path)) continue;
        errors.push_back({edits.file, edits.pointer + "/" + key + "/" + EscapePointer(path),
                          "no object '" + path + "' in template '" + edits.templateName + "'"});
    }
}

} // namespace

// Splits from the right: the last dot starts the member, then the last colon before it starts the
// type. "Body/Wheel:Collider[1].radius" gives path "Body/Wheel", type "Collider", index 1 and
// member "radius". In "A.B.position" the path keeps its dot and is "A.B".
std::optional<OverrideKey> ParseOverrideKey(const std::string& key, std::string& error) {
    const auto dot = key.rfind('.');
    if (dot == std::string::npos || dot + 1 == key.size()) {
        error = "an override key is \"Path:Type.field\" or \"Path.property\", got '" + key + "'";
        return std::nullopt;
    }
    OverrideKey out;
    out.member = key.substr(dot + 1);
    std::string left = key.substr(0, dot);
    if (const auto colon = left.rfind(':'); colon != std::string::npos) {
        out.type = left.substr(colon + 1);
        left = left.substr(0, colon);
        if (out.type.empty()) {
            error = "no component type before '." + out.member + "' in '" + key + "'";
            return std::nullopt;
        }
        if (const auto open = out.type.find('['); open != std::string::npos) {
            // For "Foo[12]" open is 3 and the size 7, so two characters are taken. For "Foo[" the
            // length wraps to a huge value, which substr cuts at the end of the string, and the
            // empty digits are refused below.
            const std::string digits = out.type.substr(open + 1, out.type.size() - open - 2);
            // At most three digits pass, which keeps std::stoi within the range of int.
            if (out.type.back() != ']' || digits.empty() || digits.size() > 3 ||
                digits.find_first_not_of("0123456789") != std::string::npos || open == 0) {
                error = "a component index is \"Type[n]\" with a whole number n, got '" + out.type + "'";
                return std::nullopt;
            }
            out.index = std::stoi(digits);
            out.type = out.type.substr(0, open);
        }
    }
    // The split removed one colon from the left part, so a second one, as in "A:B:Type.field", is
    // refused here. In "A.b:c" the colon ends up in the member instead.
    if (!IsPlainPath(left) || out.member.find(':') != std::string::npos) {
        error = "'" + key + "' does not name a path of objects";
        return std::nullopt;
    }
    out.path = left;
    return out;
}

// A name added here needs its own branch in the builder's ReadProperty, whose last branch takes
// what remains as a scale.
bool IsOverridableProperty(const std::string& name) {
    static const std::set<std::string> names = {"active", "tag", "position", "rotation", "scale"};
    return names.count(name) > 0;
}

InstanceEdits InstanceEdits::Parse(const Json& def, const std::string& file, const std::string& pointer,
                                   std::vector<DataError>& errors) {
    InstanceEdits e;
    e.file = file;
    e.pointer = pointer;
    if (auto it = def.find("instance"); it != def.end() && it->is_string()) e.templateName = it->get<std::string>();
    if (auto it = def.find("overrides"); it != def.end()) {
        if (!it->is_object()) errors.push_back({file, pointer + "/overrides", "overrides must be an object"});
        else
            for (auto o = it->begin(); o != it->end(); ++o) {
                const std::string optr = pointer + "/overrides/" + EscapePointer(o.key());
                std::string error;
                auto key = ParseOverrideKey(o.key(), error);
                if (!key) {
                    errors.push_back({file, optr, error});
                    continue;
                }
                // Without a type the member can be checked now. With one, the field name is
                // checked later, against the component that the path leads to.
                if (key->type.empty() && !IsOverridableProperty(key->member)) {
                    errors.push_back({file, optr, "'" + key->member + "' is not an object property (active, tag, "
                                                  "position, rotation, scale) and names no component type"});
                    continue;
                }
                e.overrides.push_back({*key, &o.value(), optr});
            }
    }
    if (auto it = def.find("components"); it != def.end()) {
        if (!it->is_array()) errors.push_back({file, pointer + "/components", "components must be an array"});
        else
            for (size_t i = 0; i < it->size(); ++i)
                e.components.push_back({&(*it)[i], pointer + "/components/" + std::to_string(i)});
    }
    // These are additions under the root: they share under[""] with the "" entry of "add" and come
    // before it, because "add" is read afterwards and appends.
    if (auto it = def.find("children"); it != def.end()) {
        if (!it->is_array()) errors.push_back({file, pointer + "/children", "children must be an array"});
        else
            for (size_t i = 0; i < it->size(); ++i)
                e.under[""].push_back({&(*it)[i], pointer + "/children/" + std::to_string(i)});
    }
    if (auto it = def.find("add"); it != def.end()) ReadPlacements(*it, pointer + "/add", file, true, e.under, errors);
    if (auto it = def.find("insertBefore"); it != def.end())
        ReadPlacements(*it, pointer + "/insertBefore", file, false, e.before, errors);
    if (auto it = def.find("insertAfter"); it != def.end())
        ReadPlacements(*it, pointer + "/insertAfter", file, false, e.after, errors);
    return e;
}

// Call this after the instance's whole tree is built; before that, paths the builder has not
// reached yet would be reported too.
void InstanceEdits::ReportUnused(std::vector<DataError>& errors) const {
    ReportUnusedOf(under, usedUnder, *this, "add", errors);
    ReportUnusedOf(before, usedBefore, *this, "insertBefore", errors);
    ReportUnusedOf(after, usedAfter, *this, "insertAfter", errors);
}

} // namespace dt
