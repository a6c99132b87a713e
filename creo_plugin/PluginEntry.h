#pragma once
// The two functions by which Creo starts and stops the plug-in: the only
// exports of the module Creo loads.

#if defined(_WIN32)
#define VELLORA_ENTRY extern "C" __declspec(dllexport)
#else
#define VELLORA_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// Creates the plug-in state (which reads the settings file) and registers
// the commands; always 0. The five start-up arguments are not used.
VELLORA_ENTRY int user_initialize(void* argc, void* argv, void* version, void* build, void* errorText);
// Destroys the plug-in state and frees what it loaded.
VELLORA_ENTRY void user_terminate();
