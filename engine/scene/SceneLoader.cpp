/*
 * Builds scene objects from JSON in two passes: first the tree of objects with their components,
 * then the component fields, once the objects they refer to exist. An instance copies a template
 * from the same document or from the shared cache; objects it adds are placed while the copy is
 * built, and its overrides follow. A Builder serves one build, and its callers run Build,
 * ReadFields and Finish in that order. Faults are collected with file and JSON pointer, and the
 * build goes on past most of them. Check runs the same code strictly in a scratch engine.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Assets.h"
#include "engine/core/JsonFile.h"
#include "engine/scene/InstanceEdits.h"

namespace dt {
namespace {

// Limits the nesting in Expand and also the recursion of NameOf, which follows templates before
// Expand has had a chance to find a cycle.
constexpr int kMaxInstanceDepth = 32;

// A template found by "$Name": its definition and where it is written.
struct TemplateSource {
    // Points into the builder's own document for a local template, where keep is null, and
    // otherwise into the document that keep holds.
    const Json* definition = nullptr;
    std::string file;
    std::string pointer;
    std::shared_ptr<const Json> keep;     // keeps a shared template's document alive
};

// One expanded instance: its edits and, once built, its root.
struct Site {
    InstanceEdits edits;
    // Null while the template is being built. References are resolved in the field pass, when it
    // is set.
    SceneObject* root = nullptr;
    // The template that the instance is written in: "@./" in its overrides and in the objects it
    // adds refers to that template's root (null in a scene's own objects).
    Site* writtenIn = nullptr;
};

// The instances that enclose an object being built, innermost first, each with the object's path
// relative to that instance's root.
struct Enclosing {
    Site* site;
    std::string path;
};
using Chain = std::vector<Enclosing>;

// Gives the chain of a child called `name`: the path "" becomes "Body", and "Body" becomes
// "Body/Wheel" one level down. `from` leaves out that many of the innermost instances, so that
// their edits do not reach the child.
Chain Extend(const Chain& chain, const std::string& name, size_t from = 0) {
    Chain out;
    for (size_t i = from; i < chain.size(); ++i)
        out.push_back({chain[i].site, chain[i].path.empty() ? name : chain[i].path + "/" + name});
    return out;
}

// A JSON pointer grown one step at a time: each step shares its prefix instead of copying it,
// so deep documents cost memory in proportion to their depth. Written out only for a message.
class Pointer {
public:
    Pointer() = default;
    Pointer(std::string text) { // NOLINT: a pointer written out in full
        // An empty text makes no node, so the top of a file counts as Empty, which IsFileNote
        // relies on.
        if (!text.empty()) node_ = std::make_shared<const Node>(Node{nullptr, std::move(text)});
    }
    Pointer Then(std::string suffix) const {
        Pointer p;
        p.node_ = std::make_shared<const Node>(Node{node_, std::move(suffix)});
        return p;
    }
    bool Empty() const { return !node_; }
    std::string ToString() const {
        std::vector<const std::string*> parts;
        // Nodes link to their parents, so the parts are gathered last step first and joined in
        // reverse.
        for (const Node* n = node_.get(); n; n = n->parent.get()) parts.push_back(&n->text);
        std::string out;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += **it;
        return out;
    }

private:
    struct Node {
        std::shared_ptr<const Node> parent;
        std::string text;
    };
    std::shared_ptr<const Node> node_;
};

// Where a definition is written (file and JSON pointer) and the instance that "@./" refers to.
struct Where {
    // Not owned. A Where kept in reads_ or components_ is used again in ReadFields, so its string
    // must live as long as the builder: file_, an entry of files_, or the file of an InstanceEdits
    // in sites_.
    const std::string* file;
    Pointer pointer;
    Site* scope;
    Where At(std::string suffix) const { return {file, pointer.Then(std::move(suffix)), scope}; }
};

// The state of one build. It is passed to the field readers as their ReadContext, so that they
// resolve objects and templates through this build's scope, roots and document.
class Builder : public ReadContext {
public:
    Builder(Engine& engine, const Json* doc, std::string file, std::vector<DataError>& errors, BuildOptions options,
            std::shared_ptr<const Json> docShared = nullptr)
        : engine_(engine), doc_(doc), file_(std::move(file)), errors_(errors), options_(options),
          docShared_(std::move(docShared)) {}

    // Where the top level of the build is written.
    Where Top(const std::string& pointer, Site* scope = nullptr) { return {&file_, pointer, scope}; }

    // A scope for "@./" that is not an instance: the root of a spawn template.
    Site* NewScope() { return &sites_.emplace_back(); }

    // Returns null when no object could be made, with the reason already among the errors. The
    // presence of "instance" alone decides for Expand, which also reports a value that is no
    // template name.
    SceneObject* Build(const Json& def, const Where& at, Transform* parent, const Chain& chain = {}) {
        if (def.is_object() && def.contains("instance")) return Expand(def, at, parent, chain);
        return BuildPlain(def, at, parent, chain);
    }

    // Attaches the component at once but only queues its fields, since they may refer to objects
    // that are not built yet. `def` must stay in place until ReadFields; for shared templates
    // keep_ sees to that.
    void AddComponent(SceneObject& obj, const Json& def, const Where& at) {
        if (!def.is_object()) {
            Error(at, "a component must be a JSON object");
            return;
        }
        auto typeIt = def.find("type");
        if (typeIt == def.end() || !typeIt->is_string()) {
            Error(at, "a component needs a \"type\" string");
            return;
        }
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            Error(at.At("/type"), "unknown component type '" + typeName + "'");
            return;
        }
        auto c = type->Create();
        if (!c) {
            Error(at.At("/type"), "component type '" + typeName + "' cannot be created");
            return;
        }
        // Set here and not in the field pass, which is why ReadFields passes over this key.
        if (auto it = def.find("enabled"); it != def.end()) {
            if (!it->is_boolean()) Error(at.At("/enabled"), "expected true or false");
            else if (c->IsBehaviour()) static_cast<Behaviour&>(*c).SetEnabled(it->get<bool>());
            else Error(at.At("/enabled"), typeName + " has no enabled flag");
        }
        Component* raw = obj.Attach(std::move(c), false);
        // A handle and not a pointer, so that ReadFields can skip a component that no longer
        // exists by then.
        reads_.push_back({raw->GetHandle(), type, &def, nullptr, nullptr, at});
        // Which fields were set is kept only for the required-field check.
        if (options_.strict) {
            // An index, because components_ may move its elements as it grows.
            record_[raw] = components_.size();
            components_.push_back({raw->GetHandle(), type, at, {}, {}});
        }
    }

    // Second pass: fields, once every object exists so that references resolve. Template fields
    // come before the overrides of the instances around them, so an override wins.
    void ReadFields() {
        // The order of reads_ is the precedence. A template's components are queued while its tree
        // is built, its instance's overrides after that, and those of an outer instance later
        // still. If the template sets a field to 1, the inner instance to 2 and the outer to 3,
        // the reads run in that order and 3 stays.
        for (const auto& r : reads_) {
            auto* c = static_cast<Component*>(HandleTable::Resolve(r.component));
            if (!c) continue;
            // Set anew for each read, because a template's field and an override of it can mean
            // different roots by "@./".
            scope_ = r.at.scope;
            ComponentRecord* record = nullptr;
            if (options_.strict)
                if (auto rec = record_.find(c); rec != record_.end()) record = &components_[rec->second];
            // An override brings one field with its value and has no definition to walk.
            if (r.field) {
                ReadOne(*c, *r.type, *r.field, *r.value, r.at, nullptr, record);
                continue;
            }
            for (auto it = r.def->begin(); it != r.def->end(); ++it) {
                const std::string& key = it.key();
                if (key == "type" || key == "enabled") continue;
                const FieldInfo* f = r.type->FindField(key);
                if (!f) {
                    Error(FieldAt(r.at, key), "unknown field '" + key + "' of " + r.type->Name());
                    continue;
                }
                ReadOne(*c, *r.type, *f, it.value(), r.at, &key, record);
            }
        }
        scope_ = nullptr;
        // Required fields are checked once the overrides of every instance have been read.
        if (options_.strict)
            for (const auto& rec : components_) {
                auto* c = static_cast<Component*>(HandleTable::Resolve(rec.component));
                if (!c) continue;
                for (const FieldInfo* f : rec.type->Fields()) {
                    // A field whose last read failed is passed over, since that fault has its own
                    // error already.
                    if (!f->IsRequired() || rec.failed.count(f->Name()) || !f->Applies(*c)) continue;
                    // Having been read is not enough: Unmet may still give a reason, and an empty
                    // string means that the requirement holds.
                    const std::string why = rec.seen.count(f->Name()) ? f->Unmet(*c) : "is not set";
                    if (!why.empty())
                        Error(rec.at, fmt::format("required field '{}' of {} on '{}' {}", f->Name(),
                                                  rec.type->Name(), c->Path(), why));
                }
            }
        reads_.clear();
        components_.clear();
        record_.clear();
    }

    // Comes after ReadFields, so that the callbacks run on components whose fields have been read.
    // created_ lists a parent before its children.
    void Finish() {
        if (options_.runCallbacks) engine_.RunCreationCallbacks(created_);
    }

    // Takes the path without its "@". "." is the root of the current scope and "./Body/Wheel" is
    // searched from that root; other paths are looked up from the roots of this build and then in
    // the whole engine.
    SceneObject* ResolveObject(const std::string& path, std::string& error) override {
        if (path == "." || path.rfind("./", 0) == 0) {
            SceneObject* root = scope_ ? scope_->root : nullptr;
            if (!root) {
                error = "a relative reference \"@" + path + "\" is only allowed inside a template";
                return nullptr;
            }
            if (path == ".") return root;
            Transform* t = root->GetTransform().Find(path.substr(2));
            if (!t) error = "no object at \"@" + path + "\" inside the template";
            return t ? &t->Object() : nullptr;
        }
        // Objects of this build first, so that a survivor with the same name does not capture it.
        if (SceneObject* o = Transform::FindFromRoots(roots_, path)) return o;
        if (SceneObject* o = engine_.Find(path)) return o;
        error = "no object at \"@" + path + "\"";
        return nullptr;
    }

    bool ResolveTemplate(const std::string& name, SpawnTemplate& out, std::string& error) override {
        if (doc_ && doc_->is_object()) {
            auto ts = doc_->find("templates");
            if (ts != doc_->end() && ts->is_object() && ts->contains(name)) {
                // Copied at most once in a builder, and only when a field names a local template.
                // The SpawnTemplate may outlive a document that the caller merely lent.
                if (!docShared_) docShared_ = std::make_shared<const Json>(*doc_);
                const Json& def = docShared_->at("templates").at(name);
                // The aliasing pointer refers to one definition but shares ownership of the whole
                // document. The document goes along too, so that a later spawn can find the other
                // templates of the file.
                out = SpawnTemplate{name, std::shared_ptr<const Json>(docShared_, &def), file_,
                                    "/templates/" + EscapePointer(name), docShared_};
                return true;
            }
        }
        auto shared = SceneLoader::LoadSharedTemplate(name, error);
        if (!shared) return false;
        out = *shared;
        return true;
    }

    // A fault inside a template is reported once, not once for every instance of it.
    void Error(const Where& at, const std::string& message) {
        DataError e{*at.file, at.pointer.ToString(), message};
        if (reported_.insert(e.ToString()).second) errors_.push_back(std::move(e));
    }
    const std::vector<SceneObject*>& Roots() const { return roots_; }

private:
    struct Read {
        Handle component;
        const TypeInfo* type;
        const Json* def;            // a whole component definition, or
        const FieldInfo* field;     // one overridden field with its value
        const Json* value;
        Where at;
    };
    struct ComponentRecord {
        Handle component;
        const TypeInfo* type;
        Where at;
        // seen has the fields that were read with success at least once, failed those whose latest
        // read went wrong. A good override thus clears the failure of the template's own value.
        std::set<std::string> seen, failed;
    };

    // Where a field of the component definition at `at` is written.
    static Where FieldAt(const Where& at, const std::string& key) { return at.At("/" + EscapePointer(key)); }

    // Reads one field; `key` (the field's key under `at`) names where it is written, and the
    // pointer is only spelled out when there is an error to report.
    void ReadOne(Component& c, const TypeInfo& type, const FieldInfo& f, const Json& value, const Where& at,
                 const std::string* key, ComponentRecord* record) {
        std::string e;
        if (f.Read(c, value, *this, e)) {
            if (record) {
                record->seen.insert(f.Name());
                record->failed.erase(f.Name());
            }
            return;
        }
        if (record) record->failed.insert(f.Name());
        // Without a key this is an override, and `at` already points to the value itself.
        Error(key ? FieldAt(at, *key) : at, fmt::format("field '{}' of {}: {}", f.Name(), type.Name(), e));
    }

    // Creates the object with its properties and components, then its children in order, and last
    // what enclosing instances add under it. `chain` holds this object's path as seen from each of
    // those instances, which is how their edits find it.
    SceneObject* BuildPlain(const Json& def, const Where& at, Transform* parent, const Chain& chain) {
        if (!def.is_object()) {
            Error(at, "an object must be a JSON object, got " + JsonKind(def));
            return nullptr;
        }
        static const std::set<std::string> keys = {"name", "tag", "active", "position", "rotation", "scale",
                                                   "components", "children"};
        for (auto it = def.begin(); it != def.end(); ++it)
            if (!keys.count(it.key()) && !IsFileNote(it.key(), at))
                Error(at.At("/" + EscapePointer(it.key())), "unknown key '" + it.key() + "' of an object");
        // NameOf must fall back to the same name, because the paths of edits are worked out from
        // definitions before the objects exist.
        std::string name = "Object";
        if (auto it = def.find("name"); it != def.end()) {
            if (IsObjectName(*it)) name = it->get<std::string>();
            else Error(at.At("/name"), "a name must be a non-empty string without '/'");
        }
        SceneObject* obj = engine_.CreateObject(name, parent);
        // Objects built under a given parent are left out, so a template spawned below another
        // object adds nothing to roots_.
        if (!parent) roots_.push_back(obj);
        created_.push_back(obj);
        ReadProperties(*obj, def, at);
        if (auto it = def.find("components"); it != def.end()) {
            if (!it->is_array()) Error(at.At("/components"), "components must be an array");
            else
                for (size_t i = 0; i < it->size(); ++i)
                    AddComponent(*obj, (*it)[i], at.At("/components/" + std::to_string(i)));
        }
        Transform* t = &obj->GetTransform();
        if (auto it = def.find("children"); it != def.end()) {
            if (!it->is_array()) Error(at.At("/children"), "children must be an array");
            else
                for (size_t i = 0; i < it->size(); ++i) {
                    const Json& child = (*it)[i];
                    const Where cat = at.At("/children/" + std::to_string(i));
                    // The child's path is needed before the child exists, since whatever goes
                    // before it has to be created first.
                    const Chain childChain = Extend(chain, NameOf(child));
                    PlaceSiblings(childChain, true, t);
                    Build(child, cat, t, childChain);
                    PlaceSiblings(childChain, false, t);
                }
        }
        // What the enclosing instances add under this object goes after its own children.
        for (size_t k = 0; k < chain.size(); ++k) {
            InstanceEdits& e = chain[k].site->edits;
            auto found = e.under.find(chain[k].path);
            if (found == e.under.end()) continue;
            e.usedUnder[chain[k].path] = true;
            BuildAdded(found->second, chain, k, t);
        }
        return obj;
    }

    // Builds what the enclosing instances insert before (or after) the child whose chain is given.
    void PlaceSiblings(const Chain& childChain, bool before, Transform* parent) {
        // Several instances may insert beside the same child; the inner ones place theirs first,
        // before and after it alike.
        for (size_t k = 0; k < childChain.size(); ++k) {
            InstanceEdits& e = childChain[k].site->edits;
            auto& places = before ? e.before : e.after;
            auto found = places.find(childChain[k].path);
            if (found == places.end()) continue;
            (before ? e.usedBefore : e.usedAfter)[childChain[k].path] = true;
            // The added objects are siblings: their chain is the parent's, above instance k.
            Chain parentChain;
            // Cutting off the last name turns the child's path into its parent's: "Body/Wheel"
            // becomes "Body", and "Wheel" becomes "", the root. Entries keep their positions, so k
            // still means the same instance.
            for (const auto& c : childChain) {
                const auto slash = c.path.rfind('/');
                parentChain.push_back({c.site, slash == std::string::npos ? "" : c.path.substr(0, slash)});
            }
            BuildAdded(found->second, parentChain, k, parent);
        }
    }

    // Builds objects that instance k of `chain` adds under `parent`. They are written where the
    // instance is, so only the instances around that one edit them.
    void BuildAdded(const std::vector<AddedObject>& objects, const Chain& chain, size_t k, Transform* parent) {
        Site* site = chain[k].site;
        for (const auto& a : objects) {
            // The scope is the template that the instance is written in, not the one it copies, so
            // "@./" in an added object does not mean the instance's own root.
            const Where at{&site->edits.file, a.pointer, site->writtenIn};
            // Suppose the chain is "Body" for the inner instance and "Car/Body" for the outer.
            // When the inner one (k = 0) adds "Lamp", the new chain has the outer entry alone, as
            // "Car/Body/Lamp".
            Build(*a.definition, at, parent, Extend(chain, NameOf(*a.definition), k + 1));
        }
    }

    // Refuses a missing template, a cycle, too many objects or too deep nesting before it creates
    // anything. Then it builds the template with this instance as the innermost of the chain, and
    // applies the instance's own name, properties, components and overrides to the finished root.
    SceneObject* Expand(const Json& def, const Where& at, Transform* parent, const Chain& chain) {
        static const std::set<std::string> keys = {"instance", "name", "tag", "active", "position", "rotation",
                                                   "scale", "overrides", "components", "children", "add",
                                                   "insertBefore", "insertAfter"};
        for (auto it = def.begin(); it != def.end(); ++it)
            if (!keys.count(it.key()) && !IsFileNote(it.key(), at))
                Error(at.At("/" + EscapePointer(it.key())), "unknown key '" + it.key() + "' of an instance");
        std::string error;
        auto source = FindTemplate(def.at("instance"), error);
        if (!source) {
            Error(at.At("/instance"), error);
            return nullptr;
        }
        const std::string name = def.at("instance").get<std::string>();
        const std::string key = source->file + "#" + source->pointer;
        // expanding_ holds just the templates that are open on the way down, so using one twice
        // side by side is fine. If $A contains $B and $B contains $A, the message reads "$A -> $B
        // -> $A".
        for (const auto& open : expanding_)
            if (open.second == key) {
                std::string cycle;
                for (const auto& o : expanding_) cycle += o.first + " -> ";
                Error(at.At("/instance"), "template cycle: " + cycle + name);
                return nullptr;
            }
        // Instances multiply: ten instances of a template that itself has ten make a hundred
        // copies from a few lines. The count is tested at each expansion, not at each plain
        // object.
        if (created_.size() >= options_.maxObjects) {
            Error(at.At("/instance"), fmt::format("not expanded: the scene has reached {} objects", options_.maxObjects));
            return nullptr;
        }
        // With 32 templates open, one more is refused.
        if (static_cast<int>(expanding_.size()) >= kMaxInstanceDepth) {
            Error(at.At("/instance"), fmt::format("templates nested more than {} deep", kMaxInstanceDepth));
            return nullptr;
        }
        Site* site = &sites_.emplace_back();
        // Collected apart and passed through Error later, which drops the repeats when a template
        // containing this instance is copied several times.
        std::vector<DataError> editErrors;
        site->edits = InstanceEdits::Parse(def, *at.file, at.pointer.ToString(), editErrors);
        // Must be set before the build below, where BuildAdded takes the scope of added objects
        // from it.
        site->writtenIn = at.scope;
        // Queued reads point into the shared document until ReadFields, and the cache may let go
        // of it before then.
        keep_.push_back(source->keep);
        // The source is local to this call, while the Where values made from it are kept for the
        // field pass.
        const std::string* file = &files_.emplace_back(source->file);
        // The new instance starts with an empty path because the object built next is its root.
        // The outer entries keep their paths, since that root stands exactly where the instance is
        // written.
        Chain inner{{site, ""}};
        inner.insert(inner.end(), chain.begin(), chain.end());
        expanding_.emplace_back(name, key);
        // The new site is the scope, so "@./" inside the template means this copy's root. The
        // template's root may be an instance too; then this expands again and both sites end up
        // with the same root.
        SceneObject* root = Build(*source->definition, {file, source->pointer, site}, parent, inner);
        expanding_.pop_back();
        if (!root) return nullptr;
        site->root = root;
        // The copy carries the template's name until now. Paths of the enclosing instances use the
        // instance's name from the start, because NameOf looks at it first.
        if (auto it = def.find("name"); it != def.end()) {
            if (IsObjectName(*it)) root->SetName(it->get<std::string>());
            else Error(at.At("/name"), "a name must be a non-empty string without '/'");
        }
        // Runs after the template's own properties were read, so what the instance gives replaces
        // them and the rest stays.
        ReadProperties(*root, def, at);
        // Attached before the overrides are applied, so an override on the root can also name one
        // of these, and they count after the template's components for "Type[n]".
        for (const auto& c : site->edits.components)
            AddComponent(*root, *c.definition, {at.file, c.pointer, at.scope});
        // The used maps are complete only now, after the template's whole tree has been built.
        site->edits.ReportUnused(editErrors);
        for (const auto& e : editErrors) Error({&e.file, e.pointer, nullptr}, e.message);
        for (const auto& o : site->edits.overrides) ApplyOverride(*site, o, at);
        return root;
    }

    // Overrides are written where the instance is: their paths start at the instance's root, and
    // "@./" in their values is the template that the instance is written in.
    void ApplyOverride(Site& site, const Override& o, const Where& instanceAt) {
        const Where at{instanceAt.file, o.pointer, instanceAt.scope};
        SceneObject* target = site.root;
        if (!o.key.path.empty()) {
            Transform* t = site.root->GetTransform().Find(o.key.path);
            if (!t) {
                Error(at, "no object '" + o.key.path + "' in template '" + site.edits.templateName + "'");
                return;
            }
            target = &t->Object();
        }
        // Properties are set right away, and an outer instance still wins because its overrides
        // are applied after this one is finished. Component fields are queued instead, to follow
        // the template's own reads.
        if (o.key.type.empty()) {
            ReadProperty(*target, o.key.member, *o.value, at);
            return;
        }
        Component* c = NthComponent(*target, o.key.type, o.key.index);
        if (!c || !c->Type()) {
            const std::string which = o.key.index ? fmt::format("{}[{}]", o.key.type, o.key.index) : o.key.type;
            Error(at, "'" + (o.key.path.empty() ? target->Name() : o.key.path) + "' of template '" +
                          site.edits.templateName + "' has no " + which);
            return;
        }
        // The flag is no registered field, so it is set directly, as in AddComponent.
        if (o.key.member == "enabled") {
            if (!c->IsBehaviour()) Error(at, o.key.type + " has no enabled flag");
            else if (!o.value->is_boolean()) Error(at, "expected true or false, got " + JsonKind(*o.value));
            else static_cast<Behaviour&>(*c).SetEnabled(o.value->get<bool>());
            return;
        }
        const FieldInfo* f = c->Type()->FindField(o.key.member);
        if (!f) {
            Error(at, "unknown field '" + o.key.member + "' of " + o.key.type);
            return;
        }
        // A null definition with a field set is what marks a single-field read for ReadFields.
        reads_.push_back({c->GetHandle(), c->Type(), nullptr, f, o.value, at});
    }

    // The index-th component of the object that is of the type (or derives from it).
    static Component* NthComponent(const SceneObject& obj, const std::string& typeName, int index) {
        // `index` counts the matches still to pass. If the object has an A, a B derived from A and
        // another A, then "A[1]" gives the B.
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) return nullptr;
        for (const auto& c : obj.Components())
            for (const TypeInfo* t = c->Type(); t; t = t->Base())
                if (t == type) {
                    if (index-- == 0) return c.get();
                    // Ends the walk up the base types and goes on with the next component.
                    break;
                }
        return nullptr;
    }

    // The object's own tag, active flag and placement from a definition.
    void ReadProperties(SceneObject& obj, const Json& def, const Where& at) {
        for (const char* key : {"tag", "active", "position", "rotation", "scale"})
            if (auto it = def.find(key); it != def.end()) ReadProperty(obj, key, *it, at.At(std::string("/") + key));
    }

    // The final branch treats any name not handled above it as the scale. Both callers hold to the
    // known names: ReadProperties by its own list, and overrides because Parse checked
    // IsOverridableProperty.
    void ReadProperty(SceneObject& obj, const std::string& key, const Json& value, const Where& at) {
        if (key == "tag") {
            if (value.is_string()) obj.SetTag(value.get<std::string>());
            else Error(at, "a tag must be a string");
            return;
        }
        if (key == "active") {
            if (value.is_boolean()) obj.InitActive(value.get<bool>());
            else Error(at, "expected true or false, got " + JsonKind(value));
            return;
        }
        Vector3 v;
        std::string e;
        if (!ReadValue(value, v, *this, e)) {
            Error(at, e);
            return;
        }
        Transform& t = obj.GetTransform();
        if (key == "position") t.SetLocalPosition(v);
        else if (key == "rotation") t.SetLocalEulerAngles(v);
        else t.SetLocalScale(v);
    }

    // The size test refuses a lone "$". A name written inside a shared template is also looked up
    // in this build's document first, because doc_ stays the same throughout, so a scene's
    // template takes the place of a shared one of that name.
    std::optional<TemplateSource> FindTemplate(const Json& ref, std::string& error) {
        if (!ref.is_string() || ref.get<std::string>().size() < 2 || ref.get<std::string>()[0] != '$') {
            error = "\"instance\" must name a template as \"$Name\"";
            return std::nullopt;
        }
        const std::string name = ref.get<std::string>().substr(1);
        // The file's own templates first, then assets/templates/, as for spawn templates.
        if (doc_ && doc_->is_object())
            if (auto ts = doc_->find("templates"); ts != doc_->end() && ts->is_object())
                if (auto it = ts->find(name); it != ts->end())
                    return TemplateSource{&*it, file_, "/templates/" + EscapePointer(name), nullptr};
        auto shared = SceneLoader::LoadSharedTemplate(name, error);
        if (!shared) return std::nullopt;
        return TemplateSource{shared->definition.get(), shared->file, shared->pointer, shared->definition};
    }

    // The name that an object (or an instance) will have, for the paths that edits use.
    std::string NameOf(const Json& def, int depth = 0) {
        // Must agree with the name that the build will give. An instance without a name takes its
        // template's, followed through nested instances: {"instance": "$Car"} is "Car" if that
        // template is named so. What cannot be named yields "".
        if (!def.is_object()) return "";
        if (auto it = def.find("name"); it != def.end() && IsObjectName(*it)) return it->get<std::string>();
        if (auto it = def.find("instance"); it != def.end() && depth < kMaxInstanceDepth) {
            std::string ignored;
            if (auto source = FindTemplate(*it, ignored)) return NameOf(*source->definition, depth + 1);
            return "";
        }
        return def.contains("name") ? "" : "Object";
    }

    static bool IsObjectName(const Json& v) {
        // Paths are split at slashes, so a name with one in it could not be reached by an edit.
        return v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().find('/') == std::string::npos;
    }
    // A shared template file may say at its top level that a generator wrote it.
    static bool IsFileNote(const std::string& key, const Where& at) { return key == "generated" && at.pointer.Empty(); }

    Engine& engine_;
    const Json* doc_;
    std::string file_;
    std::vector<DataError>& errors_;
    BuildOptions options_;
    std::vector<SceneObject*> roots_;
    // Also the count that Expand holds against maxObjects.
    std::vector<SceneObject*> created_;
    std::vector<Read> reads_;
    std::vector<ComponentRecord> components_;
    std::map<const Component*, size_t> record_;
    // Deques, because chains, scopes and Where values keep addresses of these elements, and adding
    // at the end of a deque does not move the ones already there.
    std::deque<Site> sites_;
    std::deque<std::string> files_;
    std::vector<std::shared_ptr<const Json>> keep_;
    std::vector<std::pair<std::string, std::string>> expanding_;   // "$Name", its file#pointer
    Site* scope_ = nullptr;
    std::set<std::string> reported_;
    std::shared_ptr<const Json> docShared_;   // one shared copy of the document for its templates
};

// One cache for the whole process, guarded by its mutex. Entries are copied out and share their
// document by pointer, so clearing the cache does not take a definition away from a build that
// uses it.
struct TemplateCache {
    std::mutex mutex;
    std::map<std::string, SpawnTemplate> byName;
};
TemplateCache& Templates() {
    static TemplateCache cache;
    return cache;
}

// Loads the shared templates that instances in `def` name (and those they name in turn).
void PreloadInstances(const Json& def, const Json* doc, std::set<std::string>& seen) {
    if (def.is_array()) {
        for (const auto& v : def) PreloadInstances(v, doc, seen);
        return;
    }
    if (!def.is_object()) return;
    if (auto it = def.find("instance"); it != def.end() && it->is_string()) {
        const std::string ref = it->get<std::string>();
        const std::string name = ref.size() > 1 && ref[0] == '$' ? ref.substr(1) : "";
        // Local templates need no loading, and PreloadTemplates walks their definitions itself.
        const bool local = doc && doc->contains("templates") && (*doc)["templates"].is_object() &&
                           (*doc)["templates"].contains(name);
        // A name is followed once, which also ends cycles: if A names B and B names A, the second
        // A is already in seen.
        if (!name.empty() && !local && seen.insert(name).second) {
            std::string error;
            // A failure is dropped here; the build asks for the same template again and reports
            // it.
            if (auto tpl = SceneLoader::LoadSharedTemplate(name, error)) PreloadInstances(*tpl->definition, doc, seen);
        }
    }
    for (const char* key : {"children", "add", "insertBefore", "insertAfter"})
        if (auto it = def.find(key); it != def.end()) {
            // "add" and the insert keys map paths to lists of objects, so the lists are walked one
            // by one, while "children" is a list already.
            if (it->is_object())
                for (const auto& list : *it) PreloadInstances(list, doc, seen);
            else PreloadInstances(*it, doc, seen);
        }
}

} // namespace

// Returns nothing after adding one error, whether the text could not be read or is not valid JSON.
std::optional<Json> SceneLoader::ReadJson(const std::string& path, std::vector<DataError>& errors) {
    std::string error;
    auto text = JsonFile::ReadText(path, error);
    if (!text) {
        errors.push_back({path, "", error});
        return std::nullopt;
    }
    auto doc = JsonFile::Parse(*text, error);
    if (!doc) errors.push_back({path, "", "invalid JSON: " + error});
    return doc;
}

// The lock covers the lookup and the store but not the reading of the file. Two threads may load
// the same template at once; the later store replaces the earlier, and both copies stay usable.
// Failures are not cached, so the next call tries the file again.
std::optional<SpawnTemplate> SceneLoader::LoadSharedTemplate(const std::string& name, std::string& error) {
    auto& cache = Templates();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
    }
    // The name becomes part of a file name, so one that is not plain is refused before a path is
    // made from it.
    if (!Assets::IsPlainName(name)) {
        error = "no template named '" + name + "'";
        return std::nullopt;
    }
    auto path = Assets::Resolve("templates", name + ".json");
    std::vector<DataError> errors;
    std::optional<Json> doc;
    std::error_code ec;
    // Tells a missing file from a bad one: the first leaves errors empty and gives the "no
    // template named" message, the second gives the reader's own. Links are not followed, so a
    // broken link is handed to the reader.
    if (path && std::filesystem::symlink_status(*path, ec).type() != std::filesystem::file_type::not_found)
        doc = ReadJson(*path, errors);
    if (!doc) {
        error = errors.empty() ? "no template named '" + name + "' in this file or in templates/"
                               : errors.front().ToString();
        return std::nullopt;
    }
    // The pointer is empty because the whole file is the definition, and the document is null, so
    // instances inside it find shared templates only when it is spawned by itself.
    SpawnTemplate tpl{name, std::make_shared<const Json>(std::move(*doc)), *path, "", nullptr};
    std::lock_guard lock(cache.mutex);
    cache.byName[name] = tpl;
    return tpl;
}

// Drops the cache's own references, so the next load reads the files again.
void SceneLoader::ClearTemplateCache() {
    auto& cache = Templates();
    std::lock_guard lock(cache.mutex);
    cache.byName.clear();
}

// Fills the shared cache ahead of a build, so that the build need not read those files. It creates
// no objects and reports no errors.
void SceneLoader::PreloadTemplates(const Json& doc) {
    if (!doc.is_object()) return;
    std::set<std::string> seen;
    if (auto it = doc.find("objects"); it != doc.end()) PreloadInstances(*it, &doc, seen);
    if (auto it = doc.find("templates"); it != doc.end() && it->is_object())
        for (const auto& def : *it) PreloadInstances(def, &doc, seen);
}

// Any exception inside a build (a library's, a file system's) ends that build with one error
// line instead of leaving the loader; what was built so far stays.
template <class F>
auto AtTheEdge(const std::string& file, std::vector<DataError>& errors, F&& build) -> decltype(build()) {
    try {
        return build();
    } catch (const std::exception& e) {
        errors.push_back({file, "", std::string("cannot build: ") + e.what()});
    }
    // An empty value of the build's result type: an empty list, a null pointer or 0.
    return {};
}

// A wrong format or an unknown key is recorded and the build goes on; it stops for a document that
// is not an object or has no "objects" array. `shared` may be null, and the builder then makes a
// shared copy if a field needs one.
static std::vector<SceneObject*> BuildDocument(Engine& engine, const Json& doc, std::shared_ptr<const Json> shared,
                                        const std::string& file, std::vector<DataError>& errors, BuildOptions options) {
    Builder b(engine, &doc, file, errors, options, std::move(shared));
    if (!doc.is_object()) {
        b.Error(b.Top(""), "a scene must be a JSON object");
        return {};
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "objects" && it.key() != "templates" && it.key() != "generated")
            b.Error(b.Top("/" + EscapePointer(it.key())), "unknown key '" + it.key() + "' of a scene");
    auto fmtIt = doc.find("format");
    if (fmtIt == doc.end() || !fmtIt->is_number_integer() || fmtIt->get<int>() != 1)
        b.Error(b.Top("/format"), "\"format\": 1 is required");
    if (auto ts = doc.find("templates"); ts != doc.end() && !ts->is_object())
        b.Error(b.Top("/templates"), "templates must be an object of name: object definition");
    if (auto g = doc.find("generated"); g != doc.end() && !g->is_string())
        b.Error(b.Top("/generated"), "\"generated\" is a note: a string");
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) {
        b.Error(b.Top("/objects"), "\"objects\" must be an array");
        return {};
    }
    // The whole list is built before any field is read, so the first object can refer to the last.
    for (size_t i = 0; i < objs->size(); ++i) b.Build((*objs)[i], b.Top("/objects/" + std::to_string(i)), nullptr);
    b.ReadFields();
    b.Finish();
    return b.Roots();
}

std::vector<SceneObject*> SceneLoader::BuildScene(Engine& engine, const Json& doc, const std::string& file,
                                                  std::vector<DataError>& errors, BuildOptions options) {
    // The document is only borrowed here, hence the null for its shared form.
    return AtTheEdge(file, errors, [&] { return BuildDocument(engine, doc, nullptr, file, errors, options); });
}

// Returns null, without an error, for a template that has no definition. The document of the
// template may be null as well, and then its instances are looked up among the shared templates.
SceneObject* SceneLoader::BuildTemplate(Engine& engine, const SpawnTemplate& tpl, const Vector3& position,
                                        const Quaternion& rotation, Transform* parent, std::vector<DataError>& errors,
                                        BuildOptions options) {
    if (!tpl.definition) return nullptr;
    return AtTheEdge(tpl.file, errors, [&]() -> SceneObject* {
    // Templates of a scene file may use the file's other templates.
    Builder b(engine, tpl.document.get(), tpl.file, errors, options, tpl.document);
    // The tree first; relative references need the root before fields are read.
    Site* scope = b.NewScope();
    SceneObject* root = b.Build(*tpl.definition, b.Top(tpl.pointer, scope), parent);
    if (!root) return nullptr;
    // Must come before ReadFields, because "@./" is resolved through this root.
    scope->root = root;
    // The caller's placement replaces the position and rotation written in the template; its scale
    // stays.
    root->GetTransform().SetPosition(position);
    root->GetTransform().SetRotation(rotation);
    b.ReadFields();
    b.Finish();
    return root;
    });
}

std::vector<DataError> SceneLoader::Check(const std::string& path) { return Check(path, nullptr); }

namespace {

// What a built scene costs each frame, against the sizes the engine runs at 60 frames a second.
void WarnAboutSize(Engine& scratch, const std::string& path, std::vector<DataError>& warnings) {
    // Types are told by name. A PlaneCollider adds to both planes and colliders.
    long long planes = 0, colliders = 0, vehicles = 0;
    for (SceneObject* o : scratch.Objects())
        for (const auto& c : o->Components()) {
            const std::string& type = c->TypeName();
            if (type == "PlaneCollider") ++planes;
            // Takes names that end in "Collider" and are longer than that: for "BoxCollider" the
            // comparison starts at 11 - 8 = 3.
            if (type.size() > 8 && type.compare(type.size() - 8, 8, "Collider") == 0) ++colliders;
            if (type == "VehicleController") ++vehicles;
        }
    // Without vehicles the count of planes is still held to the limit, as if there were one.
    if (planes * std::max(1LL, vehicles) > SceneLoader::kMaxPlanesTimesVehicles)
        warnings.push_back({path, "", fmt::format("warning: {} plane colliders and {} vehicles: every vehicle tests every "
                                                  "plane, so a frame may take longer than 1/60 s (keep planes x vehicles "
                                                  "under {})", planes, vehicles, SceneLoader::kMaxPlanesTimesVehicles)});
    if (colliders > SceneLoader::kMaxColliders)
        warnings.push_back({path, "", fmt::format("warning: {} colliders: a frame may take longer than 1/60 s (keep them "
                                                  "under {})", colliders, SceneLoader::kMaxColliders)});
}

} // namespace

// Builds the file for real in an engine that is thrown away afterwards, with required fields
// checked and creation callbacks left out. Problems are returned as errors; `warnings` may be
// null, which skips the size estimate.
std::vector<DataError> SceneLoader::Check(const std::string& path, std::vector<DataError>* warnings) {
    std::vector<DataError> errors;
    auto parsed = ReadJson(path, errors);
    if (!parsed) return errors;
    // One document, shared by the scene and its templates: never copied.
    const auto doc = std::make_shared<const Json>(std::move(*parsed));
    Engine scratch;
    BuildOptions opts;
    opts.runCallbacks = false;
    opts.strict = true;
    AtTheEdge(path, errors, [&] {
        BuildDocument(scratch, *doc, doc, path, errors, opts);
        // Every template of the file must build, with its references resolving against the scene.
        if (doc->is_object())
            if (auto ts = doc->find("templates"); ts != doc->end() && ts->is_object())
                for (auto it = ts->begin(); it != ts->end(); ++it) {
                    // A new builder for each template keeps its scope and records apart. The
                    // scratch engine is shared, so an absolute reference can still find the
                    // scene's objects built above.
                    Builder b(scratch, doc.get(), path, errors, opts, doc);
                    Site* scope = b.NewScope();
                    scope->root = b.Build(it.value(), b.Top("/templates/" + EscapePointer(it.key()), scope), nullptr);
                    if (scope->root) b.ReadFields();
                }
        // The scratch engine holds the templates built above as well as the scene, so their
        // components are counted too.
        if (warnings) WarnAboutSize(scratch, path, *warnings);
        // AtTheEdge has to return something after an exception, so the build cannot be void.
        return 0;
    });
    // A template that the scene also instances was checked twice: keep each problem once.
    std::set<std::string> seen;
    std::vector<DataError> unique;
    // Each builder drops its own repeats, so those between builders are left for here. The first
    // of equal errors stays, in its place.
    for (auto& e : errors)
        if (seen.insert(e.ToString()).second) unique.push_back(std::move(e));
    return unique;
}

// Errors go to the log and not to the caller, so a returned object may still have faulty fields.
// Null means that the template was not set, its root could not be built, or an exception ended the
// build.
SceneObject* Engine::Instantiate(const SpawnTemplate& tpl, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
    if (!tpl) {
        Log::Error("Instantiate: the template is not set");
        return nullptr;
    }
    std::vector<DataError> errors;
    SceneObject* obj = SceneLoader::BuildTemplate(*this, tpl, position, rotation, parent, errors);
    for (const auto& e : errors) Log::Error("Template '" + tpl.name + "': " + e.ToString());
    return obj;
}

} // namespace dt
