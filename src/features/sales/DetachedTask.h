#pragma once

#include "core/util/DetachedTask.h"

namespace pemu::sales {

// Starts point-of-sale work that nobody awaits; see pemu::startDetached.
inline void startDetached(QCoro::Task<> task, const char* what)
{
    pemu::startDetached(std::move(task), "point of sale", what);
}

}  // namespace pemu::sales
