// The running HTTP side of the endpoint: the listener, the "mcp-server" thread and its stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "vantolin-app/mcp/context.h"
#include "vantolin-app/mcp/socket_address.h"

namespace vantolin::app {

class McpHttpServer;

// Requests served at once; a connection past them is answered 503 at once, so a local flood
// cannot start threads without end.
inline constexpr std::size_t kMaxConcurrentRequests = 64;
// A connection's whole request head arrives within this, or the connection is closed unanswered.
inline constexpr std::chrono::seconds kHeadDeadline{5};
// A body arrives whole within this of its head, and a second more for every kLeastBodyRate bytes
// it has brought, up to twice kMaxBodyBytes; one later is answered as shorter than it says. Bodies are gathered before
// a request thread is taken, so one sent slowly holds no thread, only what it has sent.
inline constexpr std::chrono::microseconds kBodyDeadline = std::chrono::seconds(5);
inline constexpr std::size_t kLeastBodyRate = 1024 * 1024;
// What a body's decoder holds, taken from the requests' memory before it decodes: zlib's window and
// state, and Brotli's window at its largest.
inline constexpr std::size_t kInflaterBytes = 256 * 1024;
inline constexpr std::size_t kBrotliDecoderBytes = 17 * 1024 * 1024;

// Runs each request on a thread of its own, across every start of one server. A thread counts
// until it has been joined, so the cap bounds the threads that exist, and the server's owner can
// let them finish their answers before the program goes on to exit.
class RequestThreads : public std::enable_shared_from_this<RequestThreads> {
 public:
  RequestThreads() = default;
  RequestThreads(const RequestThreads&) = delete;
  RequestThreads& operator=(const RequestThreads&) = delete;
  ~RequestThreads();

  // Runs `work` on a new thread unless `cap` threads are there already; false then, and `work`
  // is not run. What `work` holds is released before its thread stops counting. Throws
  // std::system_error when no thread can be started.
  bool try_start(std::size_t cap, std::function<void()> work);
  // True when none runs any more; waits at most `timeout`.
  bool wait_idle(std::chrono::milliseconds timeout);

 private:
  struct Started {
    std::thread thread;
    bool done = false;
  };
  // Joins the threads whose work is over: each is at its end, so none is waited on for long.
  void join_done();

  std::mutex mutex_;
  std::condition_variable idle_;
  std::list<Started> threads_;
};

// One start of the endpoint. Releasing it stops it.
class RunningServer {
 public:
  RunningServer(SocketAddress bound_address, std::shared_ptr<McpHttpServer> server, std::thread thread);
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  ~RunningServer();

  const SocketAddress& bound_address() const { return bound_address_; }
  void stop();

 private:
  SocketAddress bound_address_;
  std::shared_ptr<McpHttpServer> server_;
  std::thread thread_;
};

// The endpoint's reading and answering without a listener or threads of its own: each `serve`
// reads one request from a connected socket, answers it and closes the socket. `wait` stands for
// both deadlines: a head not whole within it goes to the library as it is, which refuses it.
class ConnectionServer {
 public:
  explicit ConnectionServer(std::shared_ptr<const McpContext> context, std::chrono::microseconds wait = kBodyDeadline);
  ConnectionServer(const ConnectionServer&) = delete;
  ConnectionServer& operator=(const ConnectionServer&) = delete;
  ~ConnectionServer();

  void serve(int fd);

 private:
  std::shared_ptr<McpHttpServer> server_;
  std::shared_ptr<RequestMemory> memory_;
  std::chrono::microseconds wait_;
};

struct StartError {
  bool address_in_use = false;
  std::string text;
};

std::variant<std::unique_ptr<RunningServer>, StartError> start_http_server(const SocketAddress& address,
                                                                           std::shared_ptr<const ToolCatalog> tools,
                                                                           CallSender calls_tx, RepaintCallback repaint,
                                                                           std::chrono::nanoseconds reply_timeout,
                                                                           std::shared_ptr<RequestThreads> requests);

}  // namespace vantolin::app
