#pragma once

#include <QCoroTask>
#include <QtDebug>

#include <exception>

namespace pemu::sales {

// Starts work that nobody awaits (timer ticks, button presses). The work words its own
// failures for the user; anything that still escapes is logged here instead of ending the
// program.
inline void startDetached(QCoro::Task<> task, const char* what)
{
    auto guard = [](QCoro::Task<> running, const char* name) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (const std::exception& error) {
            qWarning("point of sale: %s failed: %s", name, error.what());
        } catch (...) {
            qWarning("point of sale: %s failed", name);
        }
    };
    [[maybe_unused]] QCoro::Task<> started = guard(std::move(task), what);
}

}  // namespace pemu::sales
