#pragma once

#include "engine/TavrinObjects.h"

namespace pemu {

// File selection, protected storage, local user verification and printing, in this order.
void RegisterNativePlugins(TavrinEngine& engine);

}  // namespace pemu
