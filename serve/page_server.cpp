#include "serve/page_server.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "forms/race_json.h"
#include "serve/connection_pool.h"
#include "serve/event_hub.h"
#include "serve/listen_socket.h"
#include "serve/page_files.h"
#include "serve/race_money.h"
#include "serve/request_path.h"

namespace serve {

namespace {

using Json = nlohmann::ordered_json;

// HTTP's statuses by name.
constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
constexpr int kMethodNotAllowed = 405;
constexpr int kUriTooLong = 414;
constexpr int kServiceUnavailable = 503;

// How long a connection may take to send its request, take its answer, or
// sit idle between two requests.
constexpr std::chrono::seconds kReadTimeout{5};
constexpr std::chrono::seconds kWriteTimeout{5};
constexpr time_t kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 100;
// No request of ours has a body.
constexpr std::size_t kMostBodyBytes = 1024;
// How often an event stream with no news sends a comment: a browser that
// went away is found out by the write, and its place among the streams
// freed, no later than this.
constexpr std::chrono::seconds kEventKeepAlive{5};
// How soon a browser reconnects a dropped stream.
constexpr int kReconnectMs = 1000;
// How long a client is told to wait before it tries again after a 503.
constexpr std::string_view kRetryAfterSeconds = "2";

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kSvgType = "image/svg+xml; charset=utf-8";

const httplib::Headers& SafetyHeaders() {
  static const httplib::Headers kHeaders = {
      {"Content-Security-Policy", "default-src 'self'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"},
  };
  return kHeaders;
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// A byte of a name that is not UTF-8 comes out as U+FFFD, never as a throw.
std::string Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// 503 with Retry-After, and the connection closed once the body is out
// (the provider's false ends it) rather than held open for another request.
void RefuseAndClose(httplib::Response& res, const std::string& why) {
  res.status = kServiceUnavailable;
  res.set_header("Connection", "close");
  res.set_header("Retry-After", std::string(kRetryAfterSeconds));
  const std::string body = why + "\n";
  res.set_content_provider(body.size(), "text/plain; charset=utf-8",
                           [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                             sink.write(body.data(), body.size());
                             return false;
                           });
}

Json RaceSummary(const DayRace& race) {
  Json pools = Json::array();
  ForEachPart(*race.record,
              [&pools](oddsfile::FileKind kind, const auto&) { pools.push_back(PartName(kind)); });
  return Json{{"race", odds_io::RaceNameText(race.race)},
              {"title", race.title},
              {"reading", race.reading},
              {"version", race.version},
              {"parts", std::move(pools)}};
}

// The server, with its listening socket in reach.
class HttpServer : public httplib::Server {
 public:
  std::intptr_t ListeningSocket() const { return static_cast<std::intptr_t>(svr_sock_); }
};

}  // namespace

struct PageServer::State {
  DayRaces& races;
  std::optional<HistorySource> history;
  ServeLimits limits;
  EventHub hub;
  HttpServer server;
  int port = 0;
  std::string bindError;

  State(DayRaces& r, std::optional<HistorySource> h, ServeLimits l)
      : races(r), history(std::move(h)), limits(l), hub(l.eventClients) {}

  std::string RacesJson() const {
    const std::shared_ptr<const DaySnapshot> day = races.Current();
    Json list = Json::array();
    for (const DayRace& race : day->races) list.push_back(RaceSummary(race));
    return Dump(Json{
        {"version", day->version}, {"history", history.has_value()}, {"races", std::move(list)}});
  }

  void Page(httplib::Response& res, std::string_view name) const {
    const std::optional<PageFile> file = FindPageFile(name);
    if (!file) return Refuse(res, kNotFound, "There is no such page.");
    res.set_content(std::string(file->body), std::string(ContentTypeOf(name)));
  }

  void Events(httplib::Response& res) {
    const std::shared_ptr<const DaySnapshot> day = races.Current();
    // Every stream starts from the whole state, so a page that reconnects
    // after missing events (or after being dropped) catches up by it.
    std::string first = "retry: " + std::to_string(kReconnectMs) + "\n";
    first += SseEvent(day->version, "state", RacesJson());
    std::shared_ptr<EventHub::Client> client = hub.Join(std::move(first));
    if (!client) return RefuseAndClose(res, "Too many pages are following the races just now.");
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [client](std::size_t, httplib::DataSink& sink) {
          const std::optional<std::string> event = client->Next(kEventKeepAlive);
          if (client->Ended()) return false;
          const std::string text = event ? *event : std::string(": still here\n\n");
          return sink.write(text.data(), text.size());
        },
        [this, client](bool) { hub.Leave(client); });
  }

  void Serve(const httplib::Request& req, httplib::Response& res) {
    if (req.path.size() > kLongestPath) {
      return Refuse(res, kUriTooLong, "That address is longer than any page here.");
    }
    const RouteRequest route = RouteOf(req.path);
    const std::shared_ptr<const DaySnapshot> day = races.Current();
    const DayRace* race = nullptr;
    switch (route.route) {
      case Route::kRacePage:
      case Route::kRace:
      case Route::kRaceHistory:
      case Route::kRaceMoney:
      case Route::kRaceChart:
        race = day->Find(route.name);
        if (race == nullptr) {
          return Refuse(res, kNotFound, "There is no race of that name among the day's races.");
        }
        break;
      default:
        break;
    }
    switch (route.route) {
      case Route::kIndex:
        return Page(res, "index.html");
      case Route::kRacePage:
        return Page(res, "race.html");
      case Route::kAsset:
        if (route.name.ends_with(".html")) break;
        return Page(res, route.name);
      case Route::kRaces:
        return res.set_content(RacesJson(), kJsonType);
      case Route::kRace:
        return res.set_content(*race->json + "\n", kJsonType);
      case Route::kRaceMoney:
        return res.set_content(RaceMoneyJson(*race->record, race->previous.get()), kJsonType);
      case Route::kRaceHistory:
      case Route::kRaceChart: {
        if (!history) {
          return Refuse(res, kNotFound,
                        "No history database was given to serve, so there is no history.");
        }
        const std::optional<oddsfile::Pool> pool = PoolOfBet(req.get_param_value("bet"));
        if (!pool) {
          return Refuse(res, kBadRequest, "bet must name a pool: " + oddsfile::PoolNamesInWords());
        }
        const bool chart = route.route == Route::kRaceChart;
        if (chart && !history->chart) {
          return Refuse(res, kNotFound, "This build of tarvex-odds draws no charts.");
        }
        const std::optional<std::string> body =
            chart ? history->chart(race->race, *pool) : history->json(race->race, *pool);
        if (!body) {
          return Refuse(res, kNotFound, "Nothing of that race and pool is recorded.");
        }
        return res.set_content(*body, chart ? kSvgType : kJsonType);
      }
      case Route::kEvents:
        return Events(res);
      case Route::kNotFound:
        break;
    }
    Refuse(res, kNotFound, "There is no such page.");
  }
};

PageServer::PageServer(DayRaces& races, std::optional<HistorySource> history, ServeLimits limits)
    : state_(std::make_unique<State>(races, std::move(history), limits)) {
  httplib::Server& server = state_->server;
  const std::size_t connections = limits.connections;
  server.new_task_queue = [connections] { return new ConnectionPool(connections); };
  server.set_default_headers(SafetyHeaders());
  // The head and the body of a response are two writes: with Nagle's wait
  // the body of a small page waited for the browser's delayed ACK, 40 ms.
  server.set_tcp_nodelay(true);
  server.set_socket_options(
      [](socket_t socket) { SetListenOptions(static_cast<std::intptr_t>(socket)); });
  server.set_read_timeout(kReadTimeout);
  server.set_write_timeout(kWriteTimeout);
  server.set_keep_alive_timeout(kKeepAliveSeconds);
  server.set_keep_alive_max_count(kKeepAliveRequests);
  server.set_payload_max_length(kMostBodyBytes);
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    // Debian's cpp-httplib compresses every text and JSON body by brotli at
    // its slowest setting wherever the client takes it: 45 ms for a page of
    // 500 bytes, 0.9 s for a race of every pool, against 2 ms sent as it is.
    // The request is the server's own object, handed on as const; without
    // the header the body goes out as it is.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    if (ConnectionPool::Refusing()) {
      RefuseAndClose(res, "Too many connections just now; try again shortly.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      res.set_header("Allow", "GET, HEAD");
      Refuse(res, kMethodNotAllowed, "The page is read-only: it answers GET and HEAD alone.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    state_->Serve(req, res);
  });
}

PageServer::~PageServer() {
  Stop();
}

bool PageServer::Bind(const std::string& host, int port) {
  ClearSocketError();
  if (port == 0) {
    state_->port = state_->server.bind_to_any_port(host);
  } else {
    state_->port = state_->server.bind_to_port(host, port) ? port : -1;
  }
  if (state_->port <= 0) {
    state_->bindError = LastSocketError();
    return false;
  }
  WidenListenBacklog(state_->server.ListeningSocket(), kListenBacklog);
  return true;
}

const std::string& PageServer::BindError() const {
  return state_->bindError;
}

int PageServer::Port() const {
  return state_->port;
}

void PageServer::Listen() {
  state_->server.listen_after_bind();
}

void PageServer::Stop() {
  state_->hub.Close();
  state_->server.stop();
}

void PageServer::Announce(const std::vector<std::string>& changed, bool listChanged) {
  const std::shared_ptr<const DaySnapshot> day = state_->races.Current();
  for (const std::string& name : changed) {
    const DayRace* race = day->Find(name);
    if (race == nullptr) continue;
    state_->hub.Publish(SseEvent(day->version, "race", Dump(RaceSummary(*race))));
  }
  if (listChanged) state_->hub.Publish(SseEvent(day->version, "state", state_->RacesJson()));
}

}  // namespace serve
