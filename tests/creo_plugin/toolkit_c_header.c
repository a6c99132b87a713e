/* The TOOLKIT headers are C headers, as TOOLKIT's own are: compiled as C by
   the test toolkit_headers_compile_as_c. */
#include "platform/toolkit/toolkit.h"
