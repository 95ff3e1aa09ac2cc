#include "devserver/RecordingHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>

namespace pemu::devserver {

namespace {

constexpr int kSliceMs = 50;            // how often a waiting connection looks at stop()
constexpr int kIoTimeoutMs = 5000;      // read and write limit per call
constexpr int kKeepAliveMs = 5000;      // idle time before a kept-alive connection is closed
constexpr size_t kKeepAliveRequests = 1000;
// The head and the start of the body are kept for the log; the rest is counted, not kept, so a
// huge body never sits in memory twice.
constexpr size_t kRecordedBytes = 256 * 1024;

bool pollFor(int sock, short events, int timeoutMs)
{
    pollfd fd{sock, events, 0};
    for (;;) {
        const int n = ::poll(&fd, 1, timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0;
    }
}

void socketAddress(int sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    const int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0 || addr.ss_family != AF_INET) {
        return;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size());
    ip = text.data();
    port = ntohs(in->sin_port);
}

// A socket stream that remembers every byte it hands to httplib since the last reset.
class RecordingStream : public httplib::Stream {
public:
    explicit RecordingStream(int sock) : m_sock(sock) {}

    bool is_readable() const override
    {
        return m_pos < m_buffer.size() || pollFor(m_sock, POLLIN, kIoTimeoutMs);
    }

    bool is_writable() const override { return !m_dropped && pollFor(m_sock, POLLOUT, kIoTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_dropped) {
            return -1;
        }
        if (m_pos == m_buffer.size()) {
            if (!fill()) {
                return -1;
            }
            if (m_pos == m_buffer.size()) {
                return 0;
            }
        }
        const size_t n = std::min(size, m_buffer.size() - m_pos);
        std::copy_n(m_buffer.data() + m_pos, n, ptr);
        if (m_consumed.size() < kRecordedBytes)
            m_consumed.append(m_buffer.data() + m_pos, std::min(n, kRecordedBytes - m_consumed.size()));
        m_consumedCount += n;
        m_pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_dropped || !pollFor(m_sock, POLLOUT, kIoTimeoutMs)) {
            return -1;
        }
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { socketAddress(m_sock, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { socketAddress(m_sock, false, ip, port); }
    socket_t socket() const override { return m_sock; }

    bool hasBufferedBytes() const { return m_pos < m_buffer.size(); }
    void resetConsumed()
    {
        m_consumed.clear();
        m_consumedCount = 0;
    }
    const std::string& consumed() const { return m_consumed; }
    size_t consumedCount() const { return m_consumedCount; }
    bool dropped() const { return m_dropped; }
    bool closing() const { return m_closing; }
    void closeAfterThisRequest() { m_closing = true; }

    void drop()
    {
        m_dropped = true;
        ::shutdown(m_sock, SHUT_RDWR);
    }

private:
    // False on a socket error or time-out; true with nothing added at the end of the stream.
    bool fill()
    {
        if (!pollFor(m_sock, POLLIN, kIoTimeoutMs)) {
            return false;
        }
        std::array<char, 4096> chunk{};
        ssize_t n = 0;
        do {
            n = ::recv(m_sock, chunk.data(), chunk.size(), 0);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            return false;
        }
        m_buffer.assign(chunk.data(), static_cast<size_t>(n));
        m_pos = 0;
        return true;
    }

    int m_sock;
    std::string m_buffer;
    size_t m_pos = 0;
    std::string m_consumed;
    size_t m_consumedCount = 0;
    bool m_dropped = false;
    bool m_closing = false;
};

thread_local RecordingStream* t_current = nullptr;
thread_local std::uint64_t t_serial = 0;
std::atomic<std::uint64_t> g_serials{0};

}  // namespace

RecordingHttpServer::RecordingHttpServer()
{
    // One thread serves one kept-alive connection; every client keeps a few open.
    new_task_queue = [] { return new httplib::ThreadPool(64); };
}

std::string RecordingHttpServer::currentRawHead()
{
    if (t_current == nullptr) {
        return {};
    }
    const std::string& bytes = t_current->consumed();
    const size_t end = bytes.find("\r\n\r\n");
    return end == std::string::npos ? bytes : bytes.substr(0, end);
}

std::string RecordingHttpServer::currentRawBody()
{
    if (t_current == nullptr) {
        return {};
    }
    const std::string& bytes = t_current->consumed();
    const size_t end = bytes.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : bytes.substr(end + 4);
}

std::size_t RecordingHttpServer::currentRawBodySize()
{
    if (t_current == nullptr) {
        return 0;
    }
    const size_t end = t_current->consumed().find("\r\n\r\n");
    return end == std::string::npos ? 0 : t_current->consumedCount() - (end + 4);
}

std::uint64_t RecordingHttpServer::currentRequestSerial()
{
    return t_serial;
}

void RecordingHttpServer::closeAfterCurrentRequest()
{
    if (t_current != nullptr) {
        t_current->closeAfterThisRequest();
    }
}

void RecordingHttpServer::dropCurrentConnection()
{
    if (t_current != nullptr) {
        t_current->drop();
    }
}

bool RecordingHttpServer::process_and_close_socket(socket_t sock)
{
    // stop() closes the listening socket at once but reports "not running" only after every
    // connection has ended, so the closed socket is the sign to finish.
    const auto listening = [this] { return svr_sock_ != INVALID_SOCKET; };
    RecordingStream stream(sock);
    bool ok = false;
    for (size_t count = kKeepAliveRequests; count > 0 && listening(); --count) {
        // Wait for the next request in slices, so stop() is never held up by an idle client.
        bool readable = stream.hasBufferedBytes();
        for (int waited = 0; !readable && waited < kKeepAliveMs && listening(); waited += kSliceMs) {
            readable = pollFor(sock, POLLIN, kSliceMs);
        }
        if (!readable) {
            break;
        }
        stream.resetConsumed();
        bool closed = false;
        t_current = &stream;
        t_serial = ++g_serials;
        ok = process_request(stream, count == 1, closed, nullptr);
        t_current = nullptr;
        if (!ok || closed || stream.dropped() || stream.closing()) {
            break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace pemu::devserver
