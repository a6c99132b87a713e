#include "LightFactory.h"

namespace nox {

LightFactory::~LightFactory() {}

}  // namespace nox
