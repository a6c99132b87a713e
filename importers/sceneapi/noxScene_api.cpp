#include "noxScene_api.h"

// The base's bodies; an implementation that cannot connect keeps them.
noxScene_api::~noxScene_api() {}
bool noxScene_api::connect(const char*, int, int) { return false; }
bool noxScene_api::disconnect() { return false; }
bool noxScene_api::query_flag_4() { return false; }
