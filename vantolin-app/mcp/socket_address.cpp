// Parsing and writing socket addresses; binding loopback listeners through the system calls.
#include "vantolin-app/mcp/socket_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vantolin::app {

namespace {

// Converts between numeric host texts with ports and the system's socket structures, and opens
// listening sockets. A SocketAddress goes through raw_address into listen_on, and local_address
// makes the way back from a descriptor. Failed system calls come back as a SocketError value, and
// OwnedSocket closes its descriptor on every early return.
SocketError last_error() {
  // Copied first, because strerror may itself change errno.
  const int code = errno;
  return SocketError{code, std::strerror(code)};
}

struct RawAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// Empty when the host is not numeric: inet_pton resolves no names, so "localhost" fails here. The
// length must fit the family, as bind is given it.
std::optional<RawAddress> raw_address(const SocketAddress& address) {
  RawAddress raw;
  if (address.is_ipv6()) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&raw.storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(address.port);
    if (inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr) != 1) return std::nullopt;
    raw.length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&raw.storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(address.port);
    if (inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) != 1) return std::nullopt;
    raw.length = sizeof(sockaddr_in);
  }
  return raw;
}

}  // namespace

// IPv6 hosts get brackets because their own colons would run into the one before the port.
std::string SocketAddress::text() const {
  const std::string port_text = std::to_string(port);
  return is_ipv6() ? "[" + host + "]:" + port_text : host + ":" + port_text;
}

bool SocketAddress::is_ipv6() const { return host.find(':') != std::string::npos; }

bool SocketAddress::is_loopback() const {
  if (is_ipv6()) {
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool SocketError::address_in_use() const { return code == EADDRINUSE; }

OwnedSocket& OwnedSocket::operator=(OwnedSocket&& other) noexcept {
  // Without this check a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OwnedSocket::~OwnedSocket() {
  if (fd_ >= 0) ::close(fd_);
}

int OwnedSocket::release() { return std::exchange(fd_, -1); }

std::variant<OwnedSocket, SocketError> listen_on(const SocketAddress& address) {
  const auto raw = raw_address(address);
  if (!raw) return SocketError{EINVAL, "invalid address " + address.text()};
  OwnedSocket socket(::socket(raw->storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return last_error();
  const int yes = 1;
  // Lets a restart bind while old connections linger in TIME_WAIT. On each failure here last_error
  // reads errno before the socket's destructor closes the descriptor.
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) return last_error();
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&raw->storage), raw->length) != 0) return last_error();
  if (::listen(socket.get(), SOMAXCONN) != 0) return last_error();
  return socket;
}

// Tells which port the kernel chose when the socket was bound to port 0. The descriptor stays the
// caller's.
std::variant<SocketAddress, SocketError> local_address(int fd) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return last_error();
  char text[INET6_ADDRSTRLEN] = {};
  if (storage.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    if (inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) == nullptr) return last_error();
    return SocketAddress{text, ntohs(v6->sin6_port)};
  }
  const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
  if (inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) == nullptr) return last_error();
  return SocketAddress{text, ntohs(v4->sin_port)};
}

}  // namespace vantolin::app
