/*
 * Turns a caught exception into one logged error line. ReportFault sorts the exception by type;
 * for a missing reference, DescribeMissing matches the address of the empty reference against
 * registered fields through FieldOwning, first on the faulting component, then across the current
 * engine's objects.
 */
#include "engine/core/FaultReport.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {
namespace {

// Returns the first field that claims the address, or an empty string if the component has no type
// info or no field matches.
std::string FieldOwning(const Component& c, const void* address) {
    if (const TypeInfo* t = c.Type())
        for (const FieldInfo* f : t->Fields())
            if (f->OwnsAddress(c, address)) return f->Name();
    return {};
}

std::string DescribeMissing(const Component* c, const MissingReference& e) {
    const std::string type = TypeRegistry::NameOf(e.Type());
    if (c)
        if (std::string field = FieldOwning(*c, e.Where()); !field.empty())
            return fmt::format("field '{}' is not set (a reference to {})", field, type);
    // The empty reference may belong to another component (GS->car->...): find it.
    if (Engine::HasCurrent())
        for (SceneObject* o : Engine::Current().Objects())
            for (const auto& other : o->Components())
                if (std::string f = FieldOwning(*other, e.Where()); !f.empty())
                    return fmt::format("field '{}' of {} on '{}' is not set (a reference to {})", f, other->TypeName(),
                                       o->Path(), type);
    // Reached when no registered field holds the reference, for instance a local variable.
    return fmt::format("a reference to {} is empty", type);
}

} // namespace

void ReportFault(const Component* c, std::string_view op, std::exception_ptr error) {
    std::string what;
    try {
        // Rethrowing recovers the concrete type, which an exception_ptr doesn't expose.
        std::rethrow_exception(error);
    } catch (const MissingReference& e) {
        what = DescribeMissing(c, e);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown error";
    }
    // A null component logs as "Engine.<op> on '?'".
    Log::Error(fmt::format("{}.{} on '{}': {}", c ? c->TypeName() : std::string("Engine"), op,
                           c ? c->Path() : std::string("?"), what));
}

} // namespace dt
