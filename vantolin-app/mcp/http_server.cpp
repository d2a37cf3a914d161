// A thin layer over the HTTP library: our own listener and accept loop, one deadline for a request's
// whole head, a detached thread per connection up to a cap, bodies read by us, no compression,
// every exception answered 500, what the requests hold bounded together, and a stop that never waits
// on a request.
#include "vantolin-app/mcp/http_server.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/ascii.h"
#include "vantolin-app/mcp/endpoint.h"

namespace vantolin::app {

namespace {

void report_request_failure(const std::string& text) {
  std::fprintf(stderr, "[mcp] request failed: %s\n", text.c_str());
}

void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

// The library serves a connection it did not accept itself only through a private member. An
// explicit instantiation may name a private member (access is not checked there): this one hands
// out a pointer to that member, and nothing else of the library's insides is touched.
using ProcessSocket = bool (httplib::Server::*)(socket_t);
ProcessSocket process_socket_member();
template <ProcessSocket Member>
struct ProcessSocketAccess {
  friend ProcessSocket process_socket_member() { return Member; }
};
template struct ProcessSocketAccess<&httplib::Server::process_and_close_socket>;

}  // namespace

// The library's server on a listener we bound ourselves; we accept, the library reads and answers.
class McpHttpServer final : public httplib::Server {
 public:
  void adopt(int fd) { svr_sock_ = fd; }
  int listener() const { return svr_sock_.load(); }
  // Ends the accept loop and closes the listener, also before the loop has begun;
  // connections under way still finish their request.
  void unblock() {
    const int fd = svr_sock_.exchange(INVALID_SOCKET);
    if (fd != INVALID_SOCKET) {
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }
  // Reads the request on `fd`, answers it and closes `fd`.
  void serve(int fd) { (this->*process_socket_member())(fd); }
};

namespace {

// Set while a connection past the cap is answered on the heads thread.
thread_local bool t_refusing = false;

// The longest head looked for; a longer one goes to the library as it is, which refuses it.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Connections still sending their head at once; more are closed as they come.
constexpr std::size_t kMaxWaitingHeads = 1024;

bool head_is_complete(std::string_view peeked) {
  return peeked.find("\r\n\r\n") != std::string_view::npos || peeked.find("\n\n") != std::string_view::npos;
}

void drop_connection(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Holds each accepted connection until its whole head has arrived, on one "mcp-heads" thread, so
// no client that sends slowly holds a request thread or the accept loop: a head not complete
// within kHeadDeadline of the connection is closed. A complete head goes to a request thread of
// its own, or past the cap is answered 503 here, at once (its head is there to be read).
class HeadGate {
 public:
  HeadGate(std::shared_ptr<McpHttpServer> server, std::shared_ptr<RequestThreads> requests)
      : server_(std::move(server)), requests_(std::move(requests)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] { run(); });
  }
  HeadGate(const HeadGate&) = delete;
  HeadGate& operator=(const HeadGate&) = delete;
  ~HeadGate() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_ >= 0) ::close(wake_);
  }

  // From the accept thread: never reads, never waits.
  void add(int fd) {
    {
      std::lock_guard lock(mutex_);
      if (arrived_.size() + waiting_ < kMaxWaitingHeads) {
        arrived_.push_back(fd);
        fd = -1;
      }
    }
    if (fd >= 0) drop_connection(fd);
    else wake();
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    int fd;
    Clock::time_point deadline;
    std::size_t seen = 0;               // bytes of head peeked so far
    Clock::time_point rest_until = {};  // a wake-up that brought nothing: looked at again later
  };

  void wake() {
    const std::uint64_t one = 1;
    if (wake_ >= 0) [[maybe_unused]]
      auto n = ::write(wake_, &one, sizeof one);
  }

  // True when the head is all there (or as long as one may be); false while more is to come.
  // Nothing when the client went away.
  static std::optional<bool> look(Waiting& w, std::vector<char>& buffer) {
    const ssize_t n = ::recv(w.fd, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) return std::nullopt;
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
      return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(n);
    if (size >= buffer.size() || head_is_complete(std::string_view(buffer.data(), size))) return true;
    if (size == w.seen) w.rest_until = Clock::now() + std::chrono::milliseconds(20);
    w.seen = size;
    // Woken again only once more has come than was peeked.
    const int more = static_cast<int>(size + 1);
    ::setsockopt(w.fd, SOL_SOCKET, SO_RCVLOWAT, &more, sizeof more);
    return false;
  }

  void dispatch(int fd) {
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
    try {
      const bool started = requests_->try_start(kMaxConcurrentRequests, [server = server_, fd] {
        name_this_thread("mcp-request");
        server->serve(fd);
      });
      if (started) return;
      t_refusing = true;
      server_->serve(fd);
      t_refusing = false;
    } catch (const std::exception& e) {
      report_request_failure(e.what());
      // The connection is ours alone; serving it here beats leaking it.
      server_->serve(fd);
    }
  }

  void run() {
    name_this_thread("mcp-heads");
    std::vector<Waiting> waiting;
    std::vector<char> buffer(kMaxHeadBytes);
    std::vector<pollfd> polled;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        for (int fd : arrived_) waiting.push_back(Waiting{fd, Clock::now() + kHeadDeadline});
        arrived_.clear();
        waiting_ = waiting.size();
      }
      const Clock::time_point now = Clock::now();
      Clock::time_point next = now + std::chrono::seconds(1);
      polled.assign(1, pollfd{wake_, POLLIN, 0});
      std::vector<std::size_t> polled_index;
      for (std::size_t i = 0; i < waiting.size(); ++i) {
        next = std::min(next, waiting[i].deadline);
        if (waiting[i].rest_until > now) {
          next = std::min(next, waiting[i].rest_until);
          continue;
        }
        polled.push_back(pollfd{waiting[i].fd, POLLIN | POLLRDHUP, 0});
        polled_index.push_back(i);
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
      const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<std::int64_t>(0, wait)));
      if (ready < 0 && errno != EINTR) break;
      if (polled[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(wake_, &count, sizeof count);
      }
      std::vector<bool> done(waiting.size(), false);
      for (std::size_t k = 1; k < polled.size(); ++k) {
        if (polled[k].revents == 0) continue;
        Waiting& w = waiting[polled_index[k - 1]];
        const std::optional<bool> complete = look(w, buffer);
        if (!complete) {
          drop_connection(w.fd);
          done[polled_index[k - 1]] = true;
        } else if (*complete) {
          dispatch(w.fd);
          done[polled_index[k - 1]] = true;
        }
      }
      const Clock::time_point after = Clock::now();
      for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (!done[i] && waiting[i].deadline <= after) {
          drop_connection(waiting[i].fd);
          done[i] = true;
        }
      }
      std::size_t kept = 0;
      for (std::size_t i = 0; i < waiting.size(); ++i)
        if (!done[i]) waiting[kept++] = waiting[i];
      waiting.resize(kept);
    }
    for (const Waiting& w : waiting) drop_connection(w.fd);
    std::lock_guard lock(mutex_);
    for (int fd : arrived_) drop_connection(fd);
    arrived_.clear();
  }

  std::shared_ptr<McpHttpServer> server_;
  std::shared_ptr<RequestThreads> requests_;
  int wake_;
  std::mutex mutex_;
  std::vector<int> arrived_;
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

HttpRequest request_of(const httplib::Request& req) {
  HttpRequest request;
  request.method = req.method;
  request.url = req.target;
  for (const auto& [name, value] : req.headers) {
    request.headers.emplace_back(core::ascii_lower(name), value);
  }
  return request;
}

enum class BodyRead { Read, Short, NoRoom };

// Reads a request's body: a POST keeps its first kMaxBodyBytes, other methods keep none. What the
// kept bytes will take, read and parsed, is taken from `share` first (for a stated length at once,
// the body then held in one allocation). Bytes past those, or all of them when `share` has no
// room, are read and dropped, up to kMaxBodyBytes more, so that the answer still reaches a client
// that is sending. A request with neither a length nor a chunked body has no body (HTTP gives it
// none), so nothing waits for the client to close.
BodyRead read_body(const httplib::Request& req, const httplib::ContentReader& reader, std::string& body,
                   MemoryShare& share) {
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) return BodyRead::Read;
  std::size_t keep = req.method == "POST" ? kMaxBodyBytes : 0;
  bool no_room = false;
  const auto take = [&](std::size_t capacity) {
    if (capacity <= body.capacity()) return;
    if (share.grow(request_bytes(capacity) - request_bytes(body.capacity()))) {
      body.reserve(capacity);
    } else {
      no_room = true;
      keep = 0;
      std::string().swap(body);
    }
  };
  if (keep && req.has_header("Content-Length"))
    take(std::min<std::uint64_t>(std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10), keep));
  std::size_t seen = 0;
  bool stopped = false;
  const bool read = reader([&](const char* data, std::size_t size) {
    const std::size_t kept = std::min(size, keep - std::min(keep, body.size()));
    if (body.size() + kept > body.capacity()) take(std::min(std::max(body.size() + kept, 2 * body.capacity()), keep));
    if (keep) body.append(data, kept);
    seen += size;
    stopped = seen > 2 * kMaxBodyBytes;
    return !stopped;
  });
  if (no_room) return BodyRead::NoRoom;
  return read || stopped ? BodyRead::Read : BodyRead::Short;
}

void write_reply(HttpReply reply, httplib::Response& res) {
  res.status = reply.status;
  for (auto& [name, value] : reply.headers) {
    if (name != "Content-Type") res.set_header(name, value);
  }
  if (reply.body) {
    // Moved, not copied: a batch's answers may run to megabytes.
    res.body = std::move(*reply.body);
    res.set_header("Content-Type", "application/json");
  }
}

// The library compresses JSON replies when the client accepts an encoding, and cuts them to the
// byte ranges a client asks for; the reply must go as whole, plain JSON, so the request forgets
// both. The request object the library hands out is its own, not a constant one.
void refuse_compression_and_ranges(const httplib::Request& req) {
  auto& own = const_cast<httplib::Request&>(req);
  own.headers.erase("Accept-Encoding");
  own.headers.erase("Range");
  own.ranges.clear();
}

// A length HTTP allows: digits only, few enough for 64 bits. The library would read "-5" as 2^64 - 5
// and wait for a body that never comes.
bool is_byte_count(std::string_view text) {
  if (text.empty() || text.size() > 19) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void answer_busy(httplib::Response& res) {
  write_reply(error_reply(503, -32000, "Service Unavailable: too many requests at once"), res);
}

// One request: answered from the endpoint's checks, or 500 when anything throws or the body
// could not be read.
void serve_mcp_requests(const httplib::Request& req, httplib::Response& res, const McpContext& context,
                        const httplib::ContentReader* reader) {
  try {
    HttpRequest request = request_of(req);
    MemoryShare share(context.memory);
    switch (reader ? read_body(req, *reader, request.body, share) : BodyRead::Read) {
      case BodyRead::Read: write_reply(answer_mcp_request(context, request), res); break;
      case BodyRead::Short:
        write_reply(error_reply(400, -32000, "Bad Request: the body is shorter than the request says"), res);
        break;
      case BodyRead::NoRoom: write_reply(error_reply(503, -32000, kNoRoomText), res); break;
    }
  } catch (const std::exception& e) {
    report_request_failure(e.what());
    res = httplib::Response{};
    res.status = 500;
  } catch (...) {
    report_request_failure("unknown error");
    res = httplib::Response{};
    res.status = 500;
  }
}

// The body of the "mcp-server" thread: takes connections until the server is unblocked, handing
// each to the heads thread without reading a byte of it.
void accept_mcp_requests(const std::shared_ptr<McpHttpServer>& server,
                         const std::shared_ptr<RequestThreads>& requests) {
  name_this_thread("mcp-server");
  try {
    HeadGate gate(server, requests);
    for (;;) {
      const int listener = server->listener();
      if (listener == INVALID_SOCKET) break;
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        gate.add(fd);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors for now: the waiting connections free some soon.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      break;  // the listener was shut down
    }
  } catch (const std::exception& e) {
    report_request_failure(e.what());
  }
}

std::shared_ptr<McpHttpServer> make_server(std::shared_ptr<const McpContext> context,
                                           std::chrono::microseconds read_timeout) {
  auto server = std::make_shared<McpHttpServer>();
  server->set_read_timeout(read_timeout);
  // Bodies are read by `read_body`, which keeps at most kMaxBodyBytes of them.
  server->set_payload_max_length(std::numeric_limits<std::size_t>::max());
  // One request per connection: no connection idles on after its answer, so a stopped server
  // serves nothing more and no thread lingers waiting for a next request.
  server->set_keep_alive_max_count(1);
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res = httplib::Response{};
    res.status = 500;
  });
  const httplib::Server::Handler handler = [context](const httplib::Request& req, httplib::Response& res) {
    serve_mcp_requests(req, res, *context, nullptr);
  };
  const httplib::Server::HandlerWithContentReader with_body =
      [context](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        serve_mcp_requests(req, res, *context, &reader);
      };
  server->Get(".*", handler);
  server->Post(".*", with_body);
  server->Put(".*", with_body);
  server->Patch(".*", with_body);
  server->Delete(".*", with_body);
  server->Options(".*", handler);
  // A connection past the cap is answered before its body is read. Methods without a route of
  // the library's own, and other methods without a body (which the library would otherwise wait
  // for), are answered before routing; a POST goes on to have its body read.
  server->set_pre_routing_handler([handler](const httplib::Request& req, httplib::Response& res) {
    // Before any answer, refusals too.
    refuse_compression_and_ranges(req);
    if (t_refusing) {
      answer_busy(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length") && !is_byte_count(req.get_header_value("Content-Length"))) {
      write_reply(error_reply(400, -32000, "Bad Request: Content-Length must be a number of bytes"), res);
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool routable = req.method != "CONNECT" && req.method != "TRACE";
    const bool has_body = req.has_header("Transfer-Encoding") ||
                          (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
    if (req.method == "POST" || (routable && has_body)) return httplib::Server::HandlerResponse::Unhandled;
    handler(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  return server;
}

}  // namespace

RequestThreads::~RequestThreads() {
  // Every thread still listed has ended its work: a running one holds this object. The last one
  // may be the thread releasing it.
  for (Started& started : threads_) {
    if (started.done && started.thread.get_id() != std::this_thread::get_id()) {
      started.thread.join();
    } else {
      started.thread.detach();
    }
  }
}

bool RequestThreads::try_start(std::size_t cap, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  join_done();
  if (threads_.size() >= cap) return false;
  const auto entry = threads_.emplace(threads_.end());
  try {
    // The entry is touched only under the mutex, which this call holds until the thread is set.
    entry->thread = std::thread([self = shared_from_this(), entry, work = std::move(work)]() mutable {
      work();
      work = nullptr;
      {
        std::lock_guard done_lock(self->mutex_);
        entry->done = true;
      }
      self->idle_.notify_all();
    });
  } catch (...) {
    threads_.erase(entry);
    throw;
  }
  return true;
}

void RequestThreads::join_done() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = threads_.erase(it);
  }
}

bool RequestThreads::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const bool idle = idle_.wait_for(lock, timeout, [this] {
    return std::all_of(threads_.begin(), threads_.end(), [](const Started& started) { return started.done; });
  });
  join_done();
  return idle;
}

RunningServer::RunningServer(SocketAddress bound_address, std::shared_ptr<McpHttpServer> server, std::thread thread)
    : bound_address_(std::move(bound_address)), server_(std::move(server)), thread_(std::move(thread)) {}

RunningServer::~RunningServer() { stop(); }

void RunningServer::stop() {
  if (!server_) return;
  server_->unblock();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  // The port is free again once a fresh listener can take it.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (std::holds_alternative<OwnedSocket>(listen_on(bound_address_))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ConnectionServer::ConnectionServer(std::shared_ptr<const McpContext> context, std::chrono::microseconds read_timeout)
    : server_(make_server(std::move(context), read_timeout)) {
  // The library serves a connection only while its server holds a listener: this one holds a
  // socket that never listens. No wait for a next request either: one request per connection.
  server_->adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  server_->set_keep_alive_timeout(0);
}

ConnectionServer::~ConnectionServer() { server_->unblock(); }

void ConnectionServer::serve(int fd) { server_->serve(fd); }

std::variant<std::unique_ptr<RunningServer>, StartError> start_http_server(const SocketAddress& address,
                                                                           std::shared_ptr<const ToolCatalog> tools,
                                                                           CallSender calls_tx, RepaintCallback repaint,
                                                                           std::chrono::nanoseconds reply_timeout,
                                                                           std::shared_ptr<RequestThreads> requests) {
  if (!address.is_loopback()) return StartError{false, address.text() + " is not a loopback address"};
  auto listener = listen_on(address);
  if (auto* error = std::get_if<SocketError>(&listener)) return StartError{error->address_in_use(), error->text};
  OwnedSocket socket = std::move(std::get<OwnedSocket>(listener));
  auto bound = local_address(socket.get());
  if (auto* error = std::get_if<SocketError>(&bound)) return StartError{false, error->text};

  try {
    auto context = std::make_shared<const McpContext>(McpContext{std::move(calls_tx), reply_timeout, std::move(tools),
                                                                 std::move(repaint),
                                                                 std::make_shared<RequestMemory>(kMaxRequestsBytes)});
    std::shared_ptr<McpHttpServer> server = make_server(std::move(context), kBodyReadTimeout);
    server->adopt(socket.release());
    std::thread thread;
    try {
      thread = std::thread([server, requests]() { accept_mcp_requests(server, requests); });
    } catch (const std::system_error& e) {
      server->unblock();
      return StartError{false, e.what()};
    }
    return std::make_unique<RunningServer>(std::get<SocketAddress>(std::move(bound)), std::move(server),
                                           std::move(thread));
  } catch (const std::exception& e) {
    return StartError{false, e.what()};
  }
}

}  // namespace vantolin::app
