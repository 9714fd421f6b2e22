/*
 * Sends one command to sway over a fresh Unix socket connection and judges success from the text
 * of the reply. Each call connects, writes one framed message, reads a fixed-size header and then
 * as many payload bytes as it announces, and closes the socket. No state is kept between calls.
 * Text placed inside a command is to pass through the quoting function first, which refuses rather
 * than escapes.
 */
#include "platform/linux/SwayIpc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::wayland {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr int kTimeoutMs = 3000;

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // program.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        // The timeout starts afresh for each piece received.
        if (poll(&p, 1, kTimeoutMs) <= 0) return false;
        const ssize_t n = recv(fd, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool RunSwayCommand(const std::string& command) {
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A length equal to the array's is refused too, since strcpy also writes the terminating null.
    if (std::strlen(path) >= sizeof(address.sun_path)) return false;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The header: the magic, then the payload's length and the message type in the machine's
    // byte order.
    std::vector<char> message(sizeof(kMagic) + 8 + command.size());
    // For a 4-byte command the length lies at offset 6, the type at 10 and the payload at 14, 18
    // bytes in all.
    const auto length = static_cast<std::uint32_t>(command.size());
    std::memcpy(message.data(), kMagic, sizeof(kMagic));
    std::memcpy(message.data() + sizeof(kMagic), &length, 4);
    std::memcpy(message.data() + sizeof(kMagic) + 4, &kRunCommand, 4);
    std::memcpy(message.data() + sizeof(kMagic) + 8, command.data(), command.size());
    // A failed step skips the later ones through ok, yet still reaches close.
    ok = ok && WriteAll(fd, message.data(), message.size());
    char header[sizeof(kMagic) + 8];
    ok = ok && ReadAll(fd, header, sizeof(header)) &&
         std::memcmp(header, kMagic, sizeof(kMagic)) == 0;
    std::string reply;
    if (ok) {
        std::uint32_t size = 0;
        std::memcpy(&size, header + sizeof(kMagic), 4);
        ok = size < (1u << 20);
        reply.resize(size);
        ok = ok && ReadAll(fd, reply.data(), size);
    }
    close(fd);
    // One {"success": ...} per command; any false fails the whole.
    return ok && reply.find("\"success\": true") != std::string::npos &&
           reply.find("\"success\": false") == std::string::npos;
}

std::optional<std::string> SwayQuoted(const std::string& text) {
    // Unsigned, so that UTF-8 bytes such as 0xC3 pass instead of comparing as negative, below
    // 0x20.
    for (const unsigned char c : text)
        if (c == '"' || c == '\\' || c == '$' || c < 0x20 || c == 0x7f) return std::nullopt;
    return '"' + text + '"';
}

}  // namespace platform::wayland
