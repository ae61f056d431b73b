#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Assets.h"

namespace dt {
namespace {

std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

class Builder : public ReadContext {
public:
    Builder(Engine& engine, const Json* doc, std::string file, std::vector<DataError>& errors, BuildOptions options,
            std::shared_ptr<const Json> docShared = nullptr)
        : engine_(engine), doc_(doc), file_(std::move(file)), errors_(errors), options_(options),
          docShared_(std::move(docShared)) {}

    void SetTemplateRoot(SceneObject* root) { templateRoot_ = root; }

    SceneObject* BuildObject(const Json& def, const std::string& ptr, Transform* parent) {
        if (!def.is_object()) {
            Error(ptr, "an object must be a JSON object, got " + JsonKind(def));
            return nullptr;
        }
        static const std::set<std::string> keys = {"name", "tag", "active", "position", "rotation", "scale",
                                                   "components", "children"};
        for (auto it = def.begin(); it != def.end(); ++it)
            if (!keys.count(it.key())) Error(ptr + "/" + Escape(it.key()), "unknown key '" + it.key() + "' of an object");
        std::string name = "Object";
        if (auto it = def.find("name"); it != def.end()) {
            if (it->is_string() && !it->get<std::string>().empty() &&
                it->get<std::string>().find('/') == std::string::npos)
                name = it->get<std::string>();
            else Error(ptr + "/name", "a name must be a non-empty string without '/'");
        }
        SceneObject* obj = engine_.CreateObject(name, parent);
        if (!parent) roots_.push_back(obj);
        created_.push_back(obj);
        if (auto it = def.find("tag"); it != def.end()) {
            if (it->is_string()) obj->SetTag(it->get<std::string>());
            else Error(ptr + "/tag", "a tag must be a string");
        }
        if (auto it = def.find("active"); it != def.end()) {
            if (it->is_boolean()) obj->InitActive(it->get<bool>());
            else Error(ptr + "/active", "expected true or false, got " + JsonKind(*it));
        }
        Transform& t = obj->GetTransform();
        Vector3 v;
        std::string e;
        if (auto it = def.find("position"); it != def.end()) {
            if (ReadValue(*it, v, *this, e)) t.SetLocalPosition(v);
            else Error(ptr + "/position", e);
        }
        if (auto it = def.find("rotation"); it != def.end()) {
            if (ReadValue(*it, v, *this, e)) t.SetLocalEulerAngles(v);
            else Error(ptr + "/rotation", e);
        }
        if (auto it = def.find("scale"); it != def.end()) {
            if (ReadValue(*it, v, *this, e)) t.SetLocalScale(v);
            else Error(ptr + "/scale", e);
        }
        if (auto it = def.find("components"); it != def.end()) {
            if (!it->is_array()) Error(ptr + "/components", "components must be an array");
            else
                for (size_t i = 0; i < it->size(); ++i)
                    AddComponent(*obj, (*it)[i], ptr + "/components/" + std::to_string(i));
        }
        if (auto it = def.find("children"); it != def.end()) {
            if (!it->is_array()) Error(ptr + "/children", "children must be an array");
            else
                for (size_t i = 0; i < it->size(); ++i)
                    BuildObject((*it)[i], ptr + "/children/" + std::to_string(i), &t);
        }
        return obj;
    }

    void AddComponent(SceneObject& obj, const Json& def, const std::string& ptr) {
        if (!def.is_object()) {
            Error(ptr, "a component must be a JSON object");
            return;
        }
        auto typeIt = def.find("type");
        if (typeIt == def.end() || !typeIt->is_string()) {
            Error(ptr, "a component needs a \"type\" string");
            return;
        }
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            Error(ptr + "/type", "unknown component type '" + typeName + "'");
            return;
        }
        auto c = type->Create();
        if (!c) {
            Error(ptr + "/type", "component type '" + typeName + "' cannot be created");
            return;
        }
        if (auto it = def.find("enabled"); it != def.end()) {
            if (!it->is_boolean()) Error(ptr + "/enabled", "expected true or false");
            else if (c->IsBehaviour()) static_cast<Behaviour&>(*c).SetEnabled(it->get<bool>());
            else Error(ptr + "/enabled", typeName + " has no enabled flag");
        }
        Component* raw = obj.Attach(std::move(c), false);
        pending_.push_back({raw->GetHandle(), type, &def, ptr});
    }

    // Second pass: fields, once every object exists so that references resolve.
    void ReadFields() {
        for (const auto& p : pending_) {
            auto* c = static_cast<Component*>(HandleTable::Resolve(p.component));
            if (!c) continue;
            std::set<std::string> seen, failed;
            for (auto it = p.def->begin(); it != p.def->end(); ++it) {
                if (it.key() == "type" || it.key() == "enabled") continue;
                const std::string fptr = p.pointer + "/" + Escape(it.key());
                const FieldInfo* f = p.type->FindField(it.key());
                if (!f) {
                    Error(fptr, "unknown field '" + it.key() + "' of " + p.type->Name());
                    continue;
                }
                seen.insert(it.key());
                std::string e;
                if (!f->Read(*c, it.value(), *this, e)) {
                    failed.insert(it.key());
                    Error(fptr, fmt::format("field '{}' of {}: {}", it.key(), p.type->Name(), e));
                }
            }
            if (options_.strict)
                for (const FieldInfo* f : p.type->Fields()) {
                    if (!f->IsRequired() || failed.count(f->Name()) || !f->Applies(*c)) continue;
                    const std::string why = seen.count(f->Name()) ? f->Unmet(*c) : "is not set";
                    if (!why.empty())
                        Error(p.pointer, fmt::format("required field '{}' of {} on '{}' {}", f->Name(), p.type->Name(),
                                                     c->Path(), why));
                }
        }
        pending_.clear();
    }

    void Finish() {
        if (options_.runCallbacks) engine_.RunCreationCallbacks(created_);
    }

    SceneObject* ResolveObject(const std::string& path, std::string& error) override {
        if (path == "." || path.rfind("./", 0) == 0) {
            if (!templateRoot_) {
                error = "a relative reference \"@" + path + "\" is only allowed inside a template";
                return nullptr;
            }
            if (path == ".") return templateRoot_;
            Transform* t = templateRoot_->GetTransform().Find(path.substr(2));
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
                if (!docShared_) docShared_ = std::make_shared<const Json>(*doc_);
                const Json& def = docShared_->at("templates").at(name);
                out = SpawnTemplate{name, std::shared_ptr<const Json>(docShared_, &def), file_,
                                    "/templates/" + Escape(name), docShared_};
                return true;
            }
        }
        auto shared = SceneLoader::LoadSharedTemplate(name, error);
        if (!shared) return false;
        out = *shared;
        return true;
    }

    void Error(const std::string& ptr, const std::string& message) { errors_.push_back({file_, ptr, message}); }
    const std::vector<SceneObject*>& Roots() const { return roots_; }

private:
    struct Pending {
        Handle component;
        const TypeInfo* type;
        const Json* def;
        std::string pointer;
    };
    Engine& engine_;
    const Json* doc_;
    std::string file_;
    std::vector<DataError>& errors_;
    BuildOptions options_;
    SceneObject* templateRoot_ = nullptr;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> created_;
    std::vector<Pending> pending_;
    std::shared_ptr<const Json> docShared_;   // one shared copy of the document for its templates
};

struct TemplateCache {
    std::mutex mutex;
    std::map<std::string, SpawnTemplate> byName;
};
TemplateCache& Templates() {
    static TemplateCache cache;
    return cache;
}

} // namespace

std::optional<Json> SceneLoader::ReadJson(const std::string& path, std::vector<DataError>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({path, "", "cannot open the file"});
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        std::string msg = e.what();
        if (auto p = msg.find("parse error"); p != std::string::npos) msg = msg.substr(p);
        errors.push_back({path, "", "invalid JSON: " + msg});
        return std::nullopt;
    }
}

std::optional<SpawnTemplate> SceneLoader::LoadSharedTemplate(const std::string& name, std::string& error) {
    auto& cache = Templates();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
    }
    if (!Assets::IsPlainName(name)) {
        error = "no template named '" + name + "'";
        return std::nullopt;
    }
    auto path = Assets::Resolve("templates", name + ".json");
    std::vector<DataError> errors;
    std::optional<Json> doc;
    if (path) {
        std::ifstream probe(*path);
        if (probe) doc = ReadJson(*path, errors);
    }
    if (!doc) {
        error = errors.empty() ? "no template named '" + name + "' in this file or in templates/"
                               : errors.front().ToString();
        return std::nullopt;
    }
    SpawnTemplate tpl{name, std::make_shared<const Json>(std::move(*doc)), *path, "", nullptr};
    std::lock_guard lock(cache.mutex);
    cache.byName[name] = tpl;
    return tpl;
}

std::vector<SceneObject*> SceneLoader::BuildScene(Engine& engine, const Json& doc, const std::string& file,
                                                  std::vector<DataError>& errors, BuildOptions options) {
    Builder b(engine, &doc, file, errors, options);
    if (!doc.is_object()) {
        b.Error("", "a scene must be a JSON object");
        return {};
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "objects" && it.key() != "templates")
            b.Error("/" + Escape(it.key()), "unknown key '" + it.key() + "' of a scene");
    auto fmtIt = doc.find("format");
    if (fmtIt == doc.end() || !fmtIt->is_number_integer() || fmtIt->get<int>() != 1)
        b.Error("/format", "\"format\": 1 is required");
    if (auto ts = doc.find("templates"); ts != doc.end() && !ts->is_object())
        b.Error("/templates", "templates must be an object of name: object definition");
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) {
        b.Error("/objects", "\"objects\" must be an array");
        return {};
    }
    for (size_t i = 0; i < objs->size(); ++i) b.BuildObject((*objs)[i], "/objects/" + std::to_string(i), nullptr);
    b.ReadFields();
    b.Finish();
    return b.Roots();
}

SceneObject* SceneLoader::BuildTemplate(Engine& engine, const SpawnTemplate& tpl, const Vector3& position,
                                        const Quaternion& rotation, Transform* parent, std::vector<DataError>& errors,
                                        BuildOptions options) {
    if (!tpl.definition) return nullptr;
    // Templates of a scene file may use the file's other templates.
    Builder b(engine, tpl.document.get(), tpl.file, errors, options, tpl.document);
    // The tree first; relative references need the root before fields are read.
    SceneObject* root = b.BuildObject(*tpl.definition, tpl.pointer, parent);
    if (!root) return nullptr;
    b.SetTemplateRoot(root);
    root->GetTransform().SetPosition(position);
    root->GetTransform().SetRotation(rotation);
    b.ReadFields();
    b.Finish();
    return root;
}

std::vector<DataError> SceneLoader::Check(const std::string& path) {
    std::vector<DataError> errors;
    auto doc = ReadJson(path, errors);
    if (!doc) return errors;
    Engine scratch;
    BuildOptions opts;
    opts.runCallbacks = false;
    opts.strict = true;
    BuildScene(scratch, *doc, path, errors, opts);
    // Every template of the file must build, with its references resolving against the scene.
    if (doc->is_object())
        if (auto ts = doc->find("templates"); ts != doc->end() && ts->is_object()) {
            const auto shared = std::make_shared<const Json>(*doc);
            for (auto it = ts->begin(); it != ts->end(); ++it) {
                SpawnTemplate tpl{it.key(), std::make_shared<const Json>(it.value()), path,
                                  "/templates/" + Escape(it.key()), shared};
                Builder b(scratch, &*doc, path, errors, opts);
                SceneObject* root = b.BuildObject(*tpl.definition, tpl.pointer, nullptr);
                if (!root) continue;
                b.SetTemplateRoot(root);
                b.ReadFields();
            }
        }
    return errors;
}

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
