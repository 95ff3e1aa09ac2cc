#pragma once

#include <QCoroTask>
#include <QtDebug>

#include <exception>

namespace pemu {

// Starts work that nobody awaits (timer ticks, button presses). The work words its own
// failures for the user; anything that still escapes is logged here, with the area and the
// work named, instead of ending the program.
inline void startDetached(QCoro::Task<> task, const char* area, const char* what)
{
    auto guard = [](QCoro::Task<> running, const char* areaName, const char* name) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (const std::exception& error) {
            qWarning("%s: %s failed: %s", areaName, name, error.what());
        } catch (...) {
            qWarning("%s: %s failed", areaName, name);
        }
    };
    [[maybe_unused]] QCoro::Task<> started = guard(std::move(task), area, what);
}

}  // namespace pemu
