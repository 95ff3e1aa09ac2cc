#pragma once

#include "devserver/DevServer.h"

namespace pemu::devserver {

// Fault scripting from outside the process, for the demo executable:
//   POST /__faults {"method": "GET", "path": "/auth/me", "requests": [1, 2] | "next": 2 |
//                   "every": true, "fault": {...}}   (see Fault::fromJson)
//   DELETE /__faults   clears every scripted fault
class AdminRoutes : public RouteModule {
public:
    explicit AdminRoutes(DevServer& server);
};

}  // namespace pemu::devserver
