#pragma once

#include <QObject>

#include <functional>

namespace pemu {

// Whether some part of the program holds sales or drafts that could not be saved on the device
// yet. Stores' controllers register a check; the window asks before closing while one is true.
class UnsavedWork {
public:
    // The check counts for as long as `owner` lives (UI thread only).
    static void watch(QObject* owner, std::function<bool()> holdsUnsaved);
    static bool any();
};

}  // namespace pemu
