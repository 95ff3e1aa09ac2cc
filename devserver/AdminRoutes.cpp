/*
 * Lets a client script and clear the server's faults over HTTP. The constructor registers two
 * handlers outside the API paths, and both work on the one FaultScript that the DevServer owns. A
 * malformed request ends in an exception, which becomes a 422 answer.
 */
#include "devserver/AdminRoutes.h"

#include <stdexcept>

namespace pemu::devserver {

namespace {

void scriptFault(RouteContext& context)
{
    try {
        // A missing or unreadable body becomes null and fails the object check below.
        const Json body = context.jsonBody().value_or(Json());
        if (!body.is_object()) {
            throw std::invalid_argument("body must be a JSON object");
        }
        const std::string method = body.at("method").get<std::string>();
        const std::string path = body.at("path").get<std::string>();
        const Fault fault = Fault::fromJson(body.at("fault"));
        FaultScript& faults = context.server.faults();
        // The first key present wins: "requests" hides "next", and "next" hides "every".
        if (body.contains("requests")) {
            faults.add(method, path, body.at("requests").get<std::vector<int>>(), fault);
        } else if (body.contains("next")) {
            // "next": 2 queues two copies of the same fault.
            faults.addNext(method, path, std::vector<Fault>(body.at("next").get<size_t>(), fault));
        } else if (body.value("every", false)) {
            faults.addEvery(method, path, fault);
        } else {
            throw std::invalid_argument("give \"requests\", \"next\" or \"every\"");
        }
        context.json(201, Json{{"message", "scripted"}});
    } catch (const std::exception& error) {
        context.error(422, error.what());
    }
}

void clearFaults(RouteContext& context)
{
    context.server.faults().clear();
    context.json(200, Json{{"message", "cleared"}});
}

}  // namespace

AdminRoutes::AdminRoutes(DevServer& server)
{
    server.handleOutsideApi("POST", "/__faults", scriptFault);
    server.handleOutsideApi("DELETE", "/__faults", clearFaults);
}

}  // namespace pemu::devserver
