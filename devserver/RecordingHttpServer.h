#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

namespace pemu::devserver {

// An httplib server that keeps the raw bytes of each request (httplib sorts headers by name,
// but tests check the order the client sent them in) and can drop a connection without an
// answer from inside a handler.
class RecordingHttpServer : public httplib::Server {
public:
    RecordingHttpServer();

    // Only valid inside a handler, on the thread that runs it.
    // The request line and headers exactly as received, up to the blank line.
    static std::string currentRawHead();
    // The bytes after the head that httplib has read so far: the whole raw body once a
    // handler runs (chunk framing included, multipart forms unparsed), cut after the first few
    // hundred KB.
    static std::string currentRawBody();
    // How many bytes followed the head, also those not kept.
    static std::size_t currentRawBodySize();
    // A number that differs for every request the server reads.
    static std::uint64_t currentRequestSerial();
    // Ends the current connection once the answer is written (the rest of a malformed request
    // must not be read as the next one).
    static void closeAfterCurrentRequest();
    // Closes the current connection at once; nothing more is written to it.
    static void dropCurrentConnection();

private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace pemu::devserver
