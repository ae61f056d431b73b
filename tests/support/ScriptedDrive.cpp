/*
 * Replaces the whole velocity of the Rigidbody beside it with forward times speed; without a body
 * the step does nothing.
 */
#include "tests/support/ScriptedDrive.h"

#include "engine/physics/Rigidbody.h"

namespace dt::test {

void ScriptedDrive::Describe(TypeBuilder<ScriptedDrive>& type) { type.Field("speed", &ScriptedDrive::speed); }

void ScriptedDrive::FixedUpdate() {
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetVelocity(GetTransform().Forward() * speed);
}

DT_REGISTER_COMPONENT(ScriptedDrive)

} // namespace dt::test
