// Socket addresses and loopback TCP listening sockets with the system's own error texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantolin::app {

struct SocketAddress {
  std::string host;  // an IPv4 or IPv6 address in numeric form
  std::uint16_t port = 0;

  // "127.0.0.1:8765", "[::1]:8765".
  std::string text() const;
  bool is_ipv6() const;
  bool is_loopback() const;
  bool operator==(const SocketAddress&) const = default;
};

struct SocketError {
  int code = 0;      // the errno value
  std::string text;  // the system's words for it
  bool address_in_use() const;
};

// An owned socket descriptor, closed when released.
class OwnedSocket {
 public:
  OwnedSocket() = default;
  explicit OwnedSocket(int fd) : fd_(fd) {}
  OwnedSocket(OwnedSocket&& other) noexcept : fd_(other.release()) {}
  OwnedSocket& operator=(OwnedSocket&& other) noexcept;
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  ~OwnedSocket();

  int get() const { return fd_; }
  int release();

 private:
  int fd_ = -1;
};

// A listening TCP socket on the address, with SO_REUSEADDR and nothing else: no
// SO_REUSEPORT, so a second listener on the same port fails with "address in use".
std::variant<OwnedSocket, SocketError> listen_on(const SocketAddress& address);

// The local address a socket got.
std::variant<SocketAddress, SocketError> local_address(int fd);

}  // namespace vantolin::app
