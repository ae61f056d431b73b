#pragma once
// The engine library is a static archive: a component class whose object file nothing refers to
// is left out of a program, and with it its registration. Calling this (once, anywhere) keeps
// every physics, vehicle and stock driving component registered, so scenes can name them.
namespace dt {
void LinkPhysicsComponents();
}
