// A module that loads but lacks the entry of assembly looks.

extern "C" __declspec(dllexport) int vellora_no_look_here() { return 0; }
