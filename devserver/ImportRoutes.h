#pragma once

#include "devserver/DevServer.h"

#include <string>

namespace pemu::devserver {

// POST /purchases/import-image: the invoice-photo reading. A multipart form with the text field
// "branch_id" and the file part "image" (at most kMaxImageBytes, and an image by its first
// bytes: PNG, JPEG, GIF, BMP, WebP or TIFF; otherwise 422). The demo invoices in
// demo-invoices/ carry a PNG text entry "pemu-demo-invoice" naming their reading, which is
// answered the same every time, with lines matched to the branch's catalog products; any other
// image is read as nothing (empty lists). Every answer opens a new import session. A slow
// reading is scripted with the server's faults (a delay on this route).
class ImportRoutes : public RouteModule {
public:
    static constexpr std::size_t kMaxImageBytes = 10 * 1024 * 1024;
    static constexpr const char* kDemoKey = "pemu-demo-invoice";

    explicit ImportRoutes(DevServer& server);

    // The value of the PNG text entry `key` (tEXt, or uncompressed iTXt); empty when absent.
    static std::string pngText(const std::string& bytes, const std::string& key);
    // True when the first bytes are those of an image kind the client offers.
    static bool looksLikeImage(const std::string& bytes);

private:
    void importImage(RouteContext& context);
    // The reading of a demo invoice for the branch; nothing for an unknown name.
    std::optional<Json> demoReading(const std::string& name, long long branchId);

    DevServer& m_server;
    long long m_nextSession = 9001;
};

}  // namespace pemu::devserver
