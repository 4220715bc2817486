#pragma once
// Registration without static initialisers: each type's .cpp defines a named function
// (ZELK_REGISTER for components and records, ZELK_REGISTRATION for anything else, such as an asset
// type's loader), and the library's type list (a .inc file of ZELK_TYPE(namespace, Name) lines)
// declares and calls them all. Executables call the lists at start: engine types, then game types.

// Defines zelk_register_<Name>() with the body that follows. At namespace scope, outside any
// unnamed namespace, so that the type list can reach it.
#define ZELK_REGISTRATION(Name)   \
    void zelk_register_##Name();  \
    void zelk_register_##Name()

// For a type list: define ZELK_TYPE as one of these, include the .inc, undefine it.
#define ZELK_DECLARE_REGISTRATION(ns, Name) \
    namespace ns {                          \
    void zelk_register_##Name();            \
    }
#define ZELK_CALL_REGISTRATION(ns, Name) ns::zelk_register_##Name();
