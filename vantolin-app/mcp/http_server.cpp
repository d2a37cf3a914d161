// A thin layer over the HTTP library: our own listener, a detached thread per connection up to a
// cap, bodies read by us, no compression, every exception answered 500, and a stop that never
// waits on a request.
#include "vantolin-app/mcp/http_server.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <system_error>
#include <utility>

#include "foundation/ascii.h"
#include "vantolin-app/mcp/endpoint.h"

namespace vantolin::app {

namespace {

void report_request_failure(const std::string& text) {
  std::fprintf(stderr, "[mcp] request failed: %s\n", text.c_str());
}

void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace

// The library's server on a listener we bound ourselves.
class McpHttpServer final : public httplib::Server {
 public:
  void adopt(int fd) { svr_sock_ = fd; }
  // Ends the accept loop and closes the listener, also before the loop has begun;
  // connections under way still finish their request.
  void unblock() {
    const int fd = svr_sock_.exchange(INVALID_SOCKET);
    if (fd != INVALID_SOCKET) {
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }
  // After the accept loop ended on an error the library has closed the listener itself;
  // its number must not be closed a second time.
  void forget_listener() { svr_sock_.store(INVALID_SOCKET); }
};

namespace {

// Set while a connection past the cap is answered on the accept thread.
thread_local bool t_refusing = false;

// Each connection on a detached thread of its own, holding the server while it runs; past the
// cap, the connection is answered 503 right here instead (its head is read, nothing more).
class DetachedThreads final : public httplib::TaskQueue {
 public:
  DetachedThreads(std::shared_ptr<McpHttpServer> server, std::shared_ptr<RequestThreads> requests)
      : server_(std::move(server)), requests_(std::move(requests)) {}

  void enqueue(std::function<void()> fn) override {
    if (!requests_->try_start(kMaxConcurrentRequests)) {
      t_refusing = true;
      fn();
      t_refusing = false;
      return;
    }
    try {
      std::thread([server = server_, requests = requests_, fn]() mutable {
        name_this_thread("mcp-request");
        {
          // The server goes before the count does, so a finished count means nothing of it runs.
          std::shared_ptr<McpHttpServer> held = std::move(server);
          fn();
        }
        requests->ended();
      }).detach();
    } catch (const std::exception& e) {
      report_request_failure(e.what());
      // The connection is only reachable through the task; serving it here beats leaking it.
      fn();
      requests_->ended();
    }
  }
  void shutdown() override {}

 private:
  std::shared_ptr<McpHttpServer> server_;
  std::shared_ptr<RequestThreads> requests_;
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

// Reads a request's body: a POST keeps its first kMaxBodyBytes, other methods keep none. Bytes
// past those are read and dropped, up to kMaxBodyBytes more, so that the answer still reaches a
// client that is sending. A request with neither a length nor a chunked body has no body (HTTP
// gives it none), so nothing waits for the client to close. False when the read failed.
bool read_body(const httplib::Request& req, const httplib::ContentReader& reader, std::string& body) {
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) return true;
  const std::size_t keep = req.method == "POST" ? kMaxBodyBytes : 0;
  std::size_t seen = 0;
  bool stopped = false;
  const bool read = reader([&](const char* data, std::size_t size) {
    if (body.size() < keep) body.append(data, std::min(size, keep - body.size()));
    seen += size;
    stopped = seen > 2 * kMaxBodyBytes;
    return !stopped;
  });
  return read || stopped;
}

void write_reply(HttpReply reply, httplib::Response& res) {
  res.status = reply.status;
  for (auto& [name, value] : reply.headers) {
    if (name != "Content-Type") res.set_header(name, value);
  }
  if (reply.body) res.set_content(std::move(*reply.body), "application/json");
}

// The library compresses JSON replies when the client accepts an encoding; the reply must go
// as plain JSON, so the request forgets what it accepts. The request object the library hands
// out is its own, not a constant one.
void refuse_compression(const httplib::Request& req) {
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

void answer_busy(httplib::Response& res) {
  write_reply(error_reply(503, -32000, "Service Unavailable: too many requests at once"), res);
}

// One request: answered from the endpoint's checks, or 500 when anything throws or the body
// could not be read.
void serve_mcp_requests(const httplib::Request& req, httplib::Response& res, const McpContext& context,
                        const httplib::ContentReader* reader) {
  try {
    refuse_compression(req);
    HttpRequest request = request_of(req);
    if (reader && !read_body(req, *reader, request.body)) {
      report_request_failure("the request's body could not be read");
      res = httplib::Response{};
      res.status = 500;
      return;
    }
    write_reply(answer_mcp_request(context, request), res);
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

// The body of the "mcp-server" thread: takes connections until the server is unblocked
// or the library reports an error.
void accept_mcp_requests(const std::shared_ptr<McpHttpServer>& server) {
  name_this_thread("mcp-server");
  try {
    server->listen_after_bind();
  } catch (const std::exception& e) {
    report_request_failure(e.what());
  } catch (...) {
    report_request_failure("unknown error");
  }
  server->forget_listener();
}

std::shared_ptr<McpHttpServer> make_server(std::shared_ptr<const McpContext> context,
                                           std::shared_ptr<RequestThreads> requests) {
  auto server = std::make_shared<McpHttpServer>();
  std::weak_ptr<McpHttpServer> weak = server;
  // The library takes the queue as a raw pointer and owns it from then on.
  server->new_task_queue = [weak, requests]() -> httplib::TaskQueue* {
    return new DetachedThreads(weak.lock(), requests);
  };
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
    if (t_refusing) {
      answer_busy(res);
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

bool RequestThreads::try_start(std::size_t cap) {
  std::lock_guard lock(mutex_);
  if (live_ >= cap) return false;
  ++live_;
  return true;
}

void RequestThreads::ended() {
  {
    std::lock_guard lock(mutex_);
    --live_;
  }
  idle_.notify_all();
}

bool RequestThreads::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return live_ == 0; });
}

RunningServer::RunningServer(SocketAddress bound_address, std::shared_ptr<McpHttpServer> server, std::thread thread,
                             std::shared_ptr<std::atomic<bool>> thread_done)
    : bound_address_(std::move(bound_address)),
      server_(std::move(server)),
      thread_(std::move(thread)),
      thread_done_(std::move(thread_done)) {}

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

std::variant<std::unique_ptr<RunningServer>, StartError> start_http_server(
    const SocketAddress& address, std::shared_ptr<const ToolCatalog> tools, CallSender calls_tx,
    RepaintCallback repaint, std::chrono::nanoseconds reply_timeout, std::shared_ptr<RequestThreads> requests) {
  if (!address.is_loopback()) return StartError{false, address.text() + " is not a loopback address"};
  auto listener = listen_on(address);
  if (auto* error = std::get_if<SocketError>(&listener)) return StartError{error->address_in_use(), error->text};
  OwnedSocket socket = std::move(std::get<OwnedSocket>(listener));
  auto bound = local_address(socket.get());
  if (auto* error = std::get_if<SocketError>(&bound)) return StartError{false, error->text};

  try {
    auto context = std::make_shared<const McpContext>(
        McpContext{std::move(calls_tx), reply_timeout, std::move(tools), std::move(repaint)});
    std::shared_ptr<McpHttpServer> server = make_server(std::move(context), std::move(requests));
    server->adopt(socket.release());
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
    try {
      thread = std::thread([server, done]() {
        accept_mcp_requests(server);
        done->store(true);
      });
    } catch (const std::system_error& e) {
      server->unblock();
      return StartError{false, e.what()};
    }
    return std::make_unique<RunningServer>(std::get<SocketAddress>(std::move(bound)), std::move(server),
                                           std::move(thread), std::move(done));
  } catch (const std::exception& e) {
    return StartError{false, e.what()};
  }
}

}  // namespace vantolin::app
