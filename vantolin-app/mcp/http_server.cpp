// A thin layer over the HTTP library: our own listener and accept loop, one deadline for a request's
// whole head and one for its whole body, each body gathered before a joined request thread (up to a
// cap) answers it, no compression of answers, every exception answered 500, what the requests hold
// bounded together, and a stop that never waits on a request.
#include "vantolin-app/mcp/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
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

}  // namespace

// What the gate found in a request's head, through the library's own reading of it.
struct HeadFields {
  std::string method;
  std::optional<std::string> content_length, transfer_encoding, content_encoding;
};

enum class BodyRead { Read, Short, NoRoom };

// A request read whole before it is served: its head as sent, its body as the handler sees it
// (chunks joined, decompressed, kept up to kMaxBodyBytes for a POST) and the pool's part it holds.
struct GatheredRequest {
  std::string head;
  std::string body;
  BodyRead outcome = BodyRead::Read;
  std::unique_ptr<MemoryShare> share;
};

namespace {

// Set while the library reads a head only for the gate to learn its fields.
thread_local HeadFields* t_probe = nullptr;
// Set while the library serves a gathered request.
thread_local GatheredRequest* t_gathered = nullptr;

// What the library reads of a gathered request: its head, then nothing. Writes go to the
// connection, each piece waiting at most `wait` for room; the library's "100 Continue" is not
// sent, as the gate sent its own while the body was still to come.
class GatheredStream final : public httplib::Stream {
 public:
  GatheredStream(int fd, std::string_view head, std::chrono::milliseconds wait) : fd_(fd), head_(head), wait_(wait) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override { return fd_ >= 0; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, head_.size() - at_);
    std::copy_n(head_.data() + at_, n, ptr);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    if (std::string_view(ptr, size) == kContinue) return static_cast<ssize_t>(size);
    if (fd_ < 0) return static_cast<ssize_t>(size);
    std::size_t sent = 0;
    while (sent < size) {
      const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd room{fd_, POLLOUT, 0};
        if (::poll(&room, 1, static_cast<int>(wait_.count())) > 0 && !(room.revents & (POLLERR | POLLHUP))) continue;
      }
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (fd_ < 0 || get(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    if (address.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
      ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }

  int fd_;
  std::string_view head_;
  std::size_t at_ = 0;
  std::chrono::milliseconds wait_;
};

void drop_connection(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

// The library's server on a listener we bound ourselves; we accept and gather, the library parses
// and answers.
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
  // The head's fields as the library reads them; nothing when the library refuses the head.
  std::optional<HeadFields> read_head(std::string_view head) {
    HeadFields fields;
    GatheredStream stream(-1, head, std::chrono::milliseconds(0));
    bool closed = false;
    t_probe = &fields;
    process_request(stream, true, closed, nullptr);
    t_probe = nullptr;
    if (fields.method.empty()) return std::nullopt;
    return fields;
  }
  // Answers the gathered request on `fd` and closes `fd`; a stopped server closes it unanswered.
  void serve(int fd, GatheredRequest& request, std::chrono::milliseconds write_wait) {
    if (listener() != INVALID_SOCKET) {
      GatheredStream stream(fd, request.head, write_wait);
      bool closed = false;
      t_gathered = &request;
      process_request(stream, true, closed, nullptr);
      t_gathered = nullptr;
    }
    drop_connection(fd);
  }
};

namespace {

// Set while a connection past the cap is answered on the gate's thread.
thread_local bool t_refusing = false;

// The longest head looked for; a longer one goes to the library as it is, which refuses it.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Connections still sending their request at once; more are closed as they come.
constexpr std::size_t kMaxWaitingHeads = 1024;
// A chunk-size line longer than this is no chunk size.
constexpr std::size_t kMaxChunkLine = 1024;

using Clock = std::chrono::steady_clock;

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && core::ascii_lower(a) == core::ascii_lower(b);
}

// A length HTTP allows: digits only, few enough for 64 bits. The library would read "-5" as 2^64 - 5
// and wait for a body that never comes.
bool is_byte_count(std::string_view text) {
  if (text.empty() || text.size() > 19) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Joins the chunks of a chunked body as they come, framed as the library reads them: a hex size
// line, the data and its CRLF, and a last chunk of size 0 followed by an empty line.
class Chunks {
 public:
  // Hands the data in `in` to `out`; false when the framing is broken.
  template <class Out>
  bool take(std::string_view in, Out&& out) {
    while (!in.empty() && !done_) {
      if (state_ == State::Data) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, in.size()));
        out(in.substr(0, n));
        in.remove_prefix(n);
        left_ -= n;
        if (left_ == 0) state_ = State::DataEnd;
        continue;
      }
      line_ += in.front();
      in.remove_prefix(1);
      if (state_ == State::DataEnd || state_ == State::LastEnd) {
        if (line_.size() < 2) continue;
        if (line_ != "\r\n") return false;
        line_.clear();
        if (state_ == State::LastEnd) done_ = true;
        state_ = State::Size;
        continue;
      }
      if (line_.back() != '\n') {
        if (line_.size() > kMaxChunkLine) return false;
        continue;
      }
      std::uint64_t size = 0;
      std::size_t digits = 0;
      for (; digits < line_.size() && core::hex_digit_value(line_[digits]) >= 0; ++digits) {
        if (size >> 56) return false;
        size = size * 16 + static_cast<std::uint64_t>(core::hex_digit_value(line_[digits]));
      }
      if (digits == 0) return false;
      line_.clear();
      left_ = size;
      state_ = size == 0 ? State::LastEnd : State::Data;
    }
    return true;
  }
  bool done() const { return done_; }

 private:
  enum class State { Size, Data, DataEnd, LastEnd };
  State state_ = State::Size;
  std::string line_;
  std::uint64_t left_ = 0;
  bool done_ = false;
};

// One connection's request as its bytes arrive, without a thread of its own: the head up to its
// empty line, then the body its head frames, chunks joined and decompressed as the library would,
// the first kMaxBodyBytes of a POST kept and memory taken from the pool as they come. Bytes past
// those, or all of them once the pool has no room, are read and dropped, up to kMaxBodyBytes more,
// so that the answer still reaches a client that is sending.
class RequestReader {
 public:
  RequestReader(McpHttpServer& server, std::shared_ptr<RequestMemory> pool, Clock::time_point opened,
                std::chrono::microseconds head_wait, std::chrono::microseconds body_wait)
      : server_(server), deadline_(opened + head_wait), body_wait_(body_wait) {
    request_.share = std::make_unique<MemoryShare>(std::move(pool));
  }

  bool done() const { return phase_ == Phase::Done; }
  bool in_head() const { return phase_ == Phase::Head; }
  Clock::time_point deadline() const { return deadline_; }
  // A "100 Continue" the client waits for before it sends its body; asked for once.
  bool take_continue() { return std::exchange(continue_, false); }
  GatheredRequest& request() { return request_; }

  void take(std::string_view bytes) {
    if (phase_ == Phase::Head) {
      // Only the new bytes, and the last ones before them, can end the head.
      const std::size_t from = request_.head.size() - std::min<std::size_t>(request_.head.size(), 3);
      request_.head.append(bytes);
      const std::size_t blank = request_.head.find("\n\r\n", from);
      if (blank != std::string::npos && blank + 3 <= kMaxHeadBytes) {
        const std::string rest = request_.head.substr(blank + 3);
        request_.head.resize(blank + 3);
        start_body();
        if (phase_ == Phase::Body) body(rest);
      } else if (request_.head.find("\n\n", from) != std::string::npos || request_.head.size() >= kMaxHeadBytes) {
        // Not a head the library takes; it answers it as it is.
        phase_ = Phase::Done;
      }
      return;
    }
    if (phase_ == Phase::Body) body(bytes);
  }

  // The client sent all it will send.
  void end() {
    if (phase_ == Phase::Body) finish(framing_ == Framing::UntilEnd ? BodyRead::Read : BodyRead::Short);
  }

  // Past the deadline: a body is answered as short; a head goes as it is.
  void expire() {
    if (phase_ == Phase::Body) finish(BodyRead::Short);
    phase_ = Phase::Done;
  }

 private:
  enum class Phase { Head, Body, Done };
  enum class Framing { Length, Chunked, UntilEnd };

  void start_body() {
    phase_ = Phase::Done;
    const std::optional<HeadFields> fields = server_.read_head(request_.head);
    // Only these methods have their bodies read; a length that is no byte count is refused first.
    if (!fields || (fields->method != "POST" && fields->method != "PUT" && fields->method != "PATCH" &&
                    fields->method != "DELETE"))
      return;
    if (!fields->content_length && !fields->transfer_encoding) return;
    if (fields->content_length && !is_byte_count(*fields->content_length)) return;
    keep_ = fields->method == "POST" ? kMaxBodyBytes : 0;
    if (fields->transfer_encoding && ascii_iequal(*fields->transfer_encoding, "chunked")) {
      framing_ = Framing::Chunked;
    } else if (fields->content_length) {
      framing_ = Framing::Length;
      left_ = std::strtoull(fields->content_length->c_str(), nullptr, 10);
      if (left_ == 0) return;
      keep_ = static_cast<std::size_t>(std::min<std::uint64_t>(keep_, left_));
    } else {
      framing_ = Framing::UntilEnd;
    }
    if (const auto& encoding = fields->content_encoding) {
      if (*encoding == "gzip" || *encoding == "deflate") {
        decompressor_ = std::make_unique<httplib::detail::gzip_decompressor>();
      } else if (encoding->find("br") != std::string::npos) {
        decompressor_ = std::make_unique<httplib::detail::brotli_decompressor>();
      }
      if (decompressor_ && !decompressor_->is_valid()) return finish_at_once(BodyRead::Short);
      // A decoder's window is held before a byte comes out of it (Brotli's up to 16 MiB).
      if (decompressor_ &&
          !request_.share->grow(*encoding == "gzip" || *encoding == "deflate" ? kInflaterBytes : kBrotliDecoderBytes)) {
        no_room();
        decompressor_.reset();
      }
    }
    phase_ = Phase::Body;
    body_started_ = Clock::now();
    deadline_ = body_started_ + body_wait_;
    continue_ = server_expects_continue();
  }

  bool server_expects_continue() const {
    // As the library tests it: the first Expect header, exactly.
    const std::string& head = request_.head;
    std::size_t line = head.find('\n') + 1;
    while (line < head.size()) {
      const std::size_t end = head.find('\n', line);
      const std::string_view text = std::string_view(head).substr(line, end - line);
      const std::size_t colon = text.find(':');
      if (colon != std::string_view::npos && ascii_iequal(text.substr(0, colon), "expect"))
        return core::trim_ascii(text.substr(colon + 1)) == "100-continue";
      line = end + 1;
    }
    return false;
  }

  void finish_at_once(BodyRead outcome) {
    phase_ = Phase::Body;
    finish(outcome);
  }

  void finish(BodyRead outcome) {
    if (request_.outcome == BodyRead::Read) request_.outcome = outcome;
    phase_ = Phase::Done;
  }

  // Decoded bytes: kept while there is room, counted always.
  bool keep(std::string_view data) {
    std::string& body = request_.body;
    const std::size_t kept = std::min(data.size(), keep_ - std::min(keep_, body.size()));
    if (kept && body.size() + kept > body.capacity()) {
      const std::size_t capacity =
          std::min(std::max({body.size() + kept, 2 * body.capacity(), std::size_t{65536}}), keep_);
      if (request_.share->grow(request_bytes(capacity) - request_bytes(body.capacity()))) {
        body.reserve(capacity);
      } else {
        no_room();
      }
    }
    if (keep_) body.append(data.substr(0, kept));
    seen_ += data.size();
    return seen_ <= 2 * kMaxBodyBytes;
  }

  // What it took goes back at once, so that the others can go on while it drains.
  void no_room() {
    request_.outcome = BodyRead::NoRoom;
    request_.share = std::make_unique<MemoryShare>(nullptr);
    keep_ = 0;
    std::string().swap(request_.body);
  }

  bool decoded(std::string_view data) {
    if (!decompressor_) return keep(data);
    const bool going = decompressor_->decompress(
        data.data(), data.size(), [this](const char* out, std::size_t n) { return keep(std::string_view(out, n)); });
    // Refused, it drains undecoded: the decoder's memory goes with its share.
    if (request_.outcome == BodyRead::NoRoom) decompressor_.reset();
    return going;
  }

  void body(std::string_view bytes) {
    received_ += bytes.size();
    // Bytes that decode to nothing earn no more time past what a whole body could.
    deadline_ = body_started_ + body_wait_ +
                std::chrono::seconds(std::min<std::uint64_t>(received_, 2 * kMaxBodyBytes) / kLeastBodyRate);
    bool going = true;
    if (framing_ == Framing::Length) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
      left_ -= n;
      going = decoded(bytes.substr(0, n)) || seen_ > 2 * kMaxBodyBytes;
      if (seen_ > 2 * kMaxBodyBytes || left_ == 0) return finish(BodyRead::Read);
      if (!going) return finish(BodyRead::Short);
    } else if (framing_ == Framing::Chunked) {
      bool stop = false;
      const bool framed = chunks_.take(bytes, [&](std::string_view data) {
        if (!stop && !decoded(data)) stop = true;
      });
      if (seen_ > 2 * kMaxBodyBytes) return finish(BodyRead::Read);
      if (!framed || stop) return finish(BodyRead::Short);
      if (chunks_.done()) return finish(BodyRead::Read);
    } else {
      if (!decoded(bytes) && seen_ <= 2 * kMaxBodyBytes) return finish(BodyRead::Short);
      if (seen_ > 2 * kMaxBodyBytes) return finish(BodyRead::Read);
    }
  }

  McpHttpServer& server_;
  GatheredRequest request_;
  Phase phase_ = Phase::Head;
  Framing framing_ = Framing::Length;
  Clock::time_point deadline_;
  std::chrono::microseconds body_wait_;
  Clock::time_point body_started_;
  std::uint64_t left_ = 0;
  std::size_t keep_ = 0;
  std::size_t seen_ = 0;
  std::size_t received_ = 0;
  bool continue_ = false;
  Chunks chunks_;
  std::unique_ptr<httplib::detail::decompressor> decompressor_;
};

// Reads what `fd` holds into `reader` without waiting; false when the client went away or the
// connection failed. At most `most` bytes, so one fast client cannot keep the others waiting.
bool read_into(int fd, RequestReader& reader, std::vector<char>& buffer, std::size_t most) {
  std::size_t read = 0;
  while (!reader.done() && read < most) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n > 0) {
      read += static_cast<std::size_t>(n);
      reader.take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      if (reader.take_continue()) {
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] auto sent = ::send(fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 || reader.in_head()) return false;
    reader.end();
    return true;
  }
  return true;
}

// Holds each accepted connection, on one "mcp-heads" thread, until its whole request (head and
// body) has arrived, so no client that sends slowly holds a request thread or the accept loop: a
// head not complete within kHeadDeadline of the connection is closed, a body past its deadline
// answered 400 here. A whole request goes to a request thread of its own, or past the cap is
// answered 503 here, at once; so are bodies that are short or find no room in the pool.
class HeadGate {
 public:
  HeadGate(std::shared_ptr<McpHttpServer> server, std::shared_ptr<RequestThreads> requests,
           std::shared_ptr<RequestMemory> memory)
      : server_(std::move(server)),
        requests_(std::move(requests)),
        memory_(std::move(memory)),
        wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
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
  struct Waiting {
    int fd;
    std::unique_ptr<RequestReader> reader;
  };

  void wake() {
    const std::uint64_t one = 1;
    if (wake_ >= 0) [[maybe_unused]]
      auto n = ::write(wake_, &one, sizeof one);
  }

  void dispatch(int fd, GatheredRequest& gathered) {
    if (gathered.outcome != BodyRead::Read) {
      // Answered from what is here: nothing of it needs a request thread.
      server_->serve(fd, gathered, std::chrono::milliseconds(0));
      return;
    }
    auto request = std::make_shared<GatheredRequest>(std::move(gathered));
    try {
      const bool started = requests_->try_start(kMaxConcurrentRequests, [server = server_, request, fd] {
        name_this_thread("mcp-request");
        server->serve(fd, *request, std::chrono::seconds(5));
        // Gives up the name before the slot: a look at the process's threads by name then counts
        // only requests still holding one.
        name_this_thread("mcp-answered");
      });
      if (started) return;
      t_refusing = true;
      server_->serve(fd, *request, std::chrono::milliseconds(0));
      t_refusing = false;
    } catch (const std::exception& e) {
      t_refusing = false;
      report_request_failure(e.what());
      // The connection is ours alone; serving it here beats leaking it.
      server_->serve(fd, *request, std::chrono::seconds(5));
    }
  }

  void run() {
    name_this_thread("mcp-heads");
    std::vector<Waiting> waiting;
    std::vector<char> buffer(64 * 1024);
    std::vector<pollfd> polled;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        for (int fd : arrived_)
          waiting.push_back(Waiting{
              fd, std::make_unique<RequestReader>(*server_, memory_, Clock::now(), kHeadDeadline, kBodyDeadline)});
        arrived_.clear();
        waiting_ = waiting.size();
      }
      const Clock::time_point now = Clock::now();
      Clock::time_point next = now + std::chrono::seconds(1);
      polled.assign(1, pollfd{wake_, POLLIN, 0});
      for (const Waiting& w : waiting) {
        next = std::min(next, w.reader->deadline());
        polled.push_back(pollfd{w.fd, POLLIN | POLLRDHUP, 0});
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
      const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<std::int64_t>(0, wait)));
      if (ready < 0 && errno != EINTR) break;
      if (polled[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(wake_, &count, sizeof count);
      }
      std::vector<bool> done(waiting.size(), false);
      const Clock::time_point after = Clock::now();
      for (std::size_t i = 0; i < waiting.size(); ++i) {
        Waiting& w = waiting[i];
        if (polled[i + 1].revents != 0 && !read_into(w.fd, *w.reader, buffer, 1024 * 1024)) {
          drop_connection(w.fd);
          done[i] = true;
          continue;
        }
        if (!w.reader->done() && w.reader->deadline() <= after) {
          if (w.reader->in_head()) {
            drop_connection(w.fd);
            done[i] = true;
            continue;
          }
          w.reader->expire();
        }
        if (w.reader->done()) {
          dispatch(w.fd, w.reader->request());
          done[i] = true;
        }
      }
      std::size_t kept = 0;
      for (std::size_t i = 0; i < waiting.size(); ++i)
        if (!done[i]) waiting[kept++] = std::move(waiting[i]);
      waiting.resize(kept);
    }
    for (const Waiting& w : waiting) drop_connection(w.fd);
    std::lock_guard lock(mutex_);
    for (int fd : arrived_) drop_connection(fd);
    arrived_.clear();
  }

  std::shared_ptr<McpHttpServer> server_;
  std::shared_ptr<RequestThreads> requests_;
  std::shared_ptr<RequestMemory> memory_;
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

void answer_busy(httplib::Response& res) {
  write_reply(error_reply(503, -32000, "Service Unavailable: too many requests at once"), res);
}

// One request: answered from the endpoint's checks, or 500 when anything throws. A handler with a
// body reader is given the body the gate gathered.
void serve_mcp_requests(const httplib::Request& req, httplib::Response& res, const McpContext& context,
                        bool with_body) {
  try {
    HttpRequest request = request_of(req);
    std::unique_ptr<MemoryShare> share;
    BodyRead outcome = BodyRead::Read;
    if (GatheredRequest* gathered = t_gathered; gathered && with_body) {
      request.body = std::move(gathered->body);
      outcome = gathered->outcome;
      share = std::move(gathered->share);
    }
    switch (outcome) {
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
void accept_mcp_requests(const std::shared_ptr<McpHttpServer>& server, const std::shared_ptr<RequestThreads>& requests,
                         const std::shared_ptr<RequestMemory>& memory) {
  name_this_thread("mcp-server");
  try {
    HeadGate gate(server, requests, memory);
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

std::shared_ptr<McpHttpServer> make_server(std::shared_ptr<const McpContext> context) {
  auto server = std::make_shared<McpHttpServer>();
  // Bodies are gathered before the library reads the head: it finds nothing more to read.
  server->set_payload_max_length(std::numeric_limits<std::size_t>::max());
  // One request per connection: no connection idles on after its answer, so a stopped server
  // serves nothing more and no thread lingers waiting for a next request.
  server->set_keep_alive_max_count(1);
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res = httplib::Response{};
    res.status = 500;
  });
  const httplib::Server::Handler handler = [context](const httplib::Request& req, httplib::Response& res) {
    serve_mcp_requests(req, res, *context, false);
  };
  const httplib::Server::HandlerWithContentReader with_body =
      [context](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader&) {
        serve_mcp_requests(req, res, *context, true);
      };
  server->Get(".*", handler);
  server->Post(".*", with_body);
  server->Put(".*", with_body);
  server->Patch(".*", with_body);
  server->Delete(".*", with_body);
  server->Options(".*", handler);
  // A connection past the cap is answered busy. Methods without a route of the library's own, and
  // other methods without a body (which the library would otherwise wait for), are answered before
  // routing; a POST goes on to its body, gathered already.
  server->set_pre_routing_handler([handler](const httplib::Request& req, httplib::Response& res) {
    if (HeadFields* fields = t_probe) {
      fields->method = req.method;
      const auto field = [&req](const char* name) {
        return req.has_header(name) ? std::optional<std::string>(req.get_header_value(name)) : std::nullopt;
      };
      fields->content_length = field("Content-Length");
      fields->transfer_encoding = field("Transfer-Encoding");
      fields->content_encoding = field("Content-Encoding");
      return httplib::Server::HandlerResponse::Handled;
    }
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

ConnectionServer::ConnectionServer(std::shared_ptr<const McpContext> context, std::chrono::microseconds wait)
    : memory_(context->memory), wait_(wait) {
  server_ = make_server(std::move(context));
  // The server serves only while it holds a listener: this one holds a socket that never listens.
  server_->adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

ConnectionServer::~ConnectionServer() { server_->unblock(); }

void ConnectionServer::serve(int fd) {
  RequestReader reader(*server_, memory_, Clock::now(), wait_, wait_);
  std::vector<char> buffer(64 * 1024);
  while (!reader.done()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(reader.deadline() - Clock::now()).count();
    pollfd readable{fd, POLLIN | POLLRDHUP, 0};
    if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) == 0) {
      reader.expire();
      break;
    }
    if (!read_into(fd, reader, buffer, std::numeric_limits<std::size_t>::max())) {
      drop_connection(fd);
      return;
    }
  }
  server_->serve(fd, reader.request(), std::chrono::seconds(5));
}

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
    std::shared_ptr<RequestMemory> memory = context->memory;
    std::shared_ptr<McpHttpServer> server = make_server(std::move(context));
    server->adopt(socket.release());
    std::thread thread;
    try {
      thread = std::thread([server, requests, memory]() { accept_mcp_requests(server, requests, memory); });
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
