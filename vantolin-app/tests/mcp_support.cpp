// The raw HTTP client and port helper of the MCP tests.
#include "vantolin-app/tests/mcp_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <thread>

namespace vantolin::app::testing_support {

namespace {

// Sends ready-made HTTP bytes over plain sockets, gathers the reply into one string and splits it
// into status, headers and body. Failures raise no error: without a complete head the answer keeps
// status 0. Neither Content-Length nor chunked encoding is interpreted, so the body is whatever
// followed the head until reading stopped; post_mcp() asks for Connection: close so that the
// server ends the stream. exchange() speaks TCP to loopback, while pair_exchange() runs the server
// on the caller's thread and the client on a helper thread.
HttpAnswer parse_answer(const std::string& raw) {
  HttpAnswer answer;
  const std::size_t head_end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.", 0) != 0 || head_end == std::string::npos) return answer;
  // The version takes eight characters and a space follows, so in "HTTP/1.1 200 OK" the status
  // starts at index 9.
  answer.status = std::atoi(raw.c_str() + 9);
  std::size_t line = raw.find("\r\n") + 2;
  // The last header's line break is the first half of the blank line, so next equals head_end
  // there and the step of two ends the loop. An answer without headers never enters it.
  while (line < head_end) {
    const std::size_t next = raw.find("\r\n", line);
    const std::string text = raw.substr(line, next - line);
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
      std::string name = text.substr(0, colon);
      // tolower is undefined for negative values, which a plain char may hold, hence the cast to
      // unsigned char.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t start = colon + 1;
      while (start < text.size() && text[start] == ' ') ++start;
      answer.headers.emplace(name, text.substr(start));
    }
    line = next + 2;
  }
  answer.body = raw.substr(head_end + 4);
  return answer;
}

}  // namespace

namespace {

HttpAnswer exchange(std::uint16_t port, const std::string& bytes, bool head_only) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  timeval timeout{60, 0};  // long: a 64 MiB body is slow to read in a sanitizer build
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string raw;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would end the test program.
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      // A failed send ends only the sending. The server may have refused the request before
      // reading all of it, and its answer is still read below.
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero means the peer closed, a negative value an error or the timeout; what came before is
      // parsed either way.
      if (n <= 0) break;
      raw.append(buffer, static_cast<std::size_t>(n));
      // The whole text is searched each time because the blank line may be split between two
      // reads.
      if (head_only && raw.find("\r\n\r\n") != std::string::npos) break;
    }
  }
  ::close(fd);
  return parse_answer(raw);
}

}  // namespace

HttpAnswer raw_exchange(std::uint16_t port, const std::string& bytes) { return exchange(port, bytes, false); }

HttpAnswer pair_exchange(ConnectionServer& server, const std::string& bytes) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  // What fits is in the socket before the server reads, so a short wait for the rest never
  // mistakes a slow client thread for a short body.
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Nobody reads the other end yet, so a blocking send would hang once the buffer is full.
    // MSG_DONTWAIT makes it fail instead, and the client thread sends the remainder.
    const ssize_t n = ::send(pair[0], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string raw;
  // The thread takes over sent and raw by reference; this thread leaves both alone until join().
  std::thread client([&] {
    while (sent < bytes.size()) {
      const ssize_t n = ::send(pair[0], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(pair[0], buffer, sizeof buffer, 0);
      if (n <= 0) break;
      raw.append(buffer, static_cast<std::size_t>(n));
    }
  });
  // The client reads until this end is closed or shut down. Only pair[0] is closed here, so join()
  // depends on serve() finishing with pair[1].
  server.serve(pair[1]);
  client.join();
  ::close(pair[0]);
  return parse_answer(raw);
}

HttpAnswer head_exchange(std::uint16_t port, const std::string& bytes) { return exchange(port, bytes, true); }

HttpAnswer post_mcp(std::uint16_t port, const std::string& body, const std::string& extra, const std::string& target) {
  // The extra lines go in as they are, so each must bring its own line break; Content-Length
  // counts the bytes of the body.
  std::string request = "POST " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                        "Accept: application/json, text/event-stream\r\nContent-Type: application/json\r\n" +
                        extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return raw_exchange(port, request);
}

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which lets bind() pick a free one; getsockname() then reads back the
  // choice.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port is only known to have been free: closing the socket gives it up, and another process
  // can take it before the caller does.
  return ntohs(address.sin_port);
}

}  // namespace vantolin::app::testing_support
