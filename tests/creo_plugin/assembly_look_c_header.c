/* The interface of the module of assembly looks is C, so that a module built
   by another compiler binds it: compiled as C by the test
   assembly_look_header_compiles_as_c. */
#include "creo_plugin/AssemblyLookCall.h"
