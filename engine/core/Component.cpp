/*
 * Answers questions about a component through its owner and the type registry. typeid(*this) gives
 * the most derived class; Path returns "?" while there is no owner.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

Transform& Component::GetTransform() const { return object_->GetTransform(); }

const TypeInfo* Component::Type() const { return TypeRegistry::Find(std::type_index(typeid(*this))); }

std::string Component::TypeName() const { return TypeRegistry::NameOf(std::type_index(typeid(*this))); }

std::string Component::Path() const { return object_ ? object_->Path() : std::string("?"); }

} // namespace dt
