// tarvex-odds serve: the day's races as a live page for a browser, over the
// same readers as export and, with --db, the history and its charts.

#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef TARVEX_ODDS_CHART
#include "cli/chart_drawer.h"
#endif
#include "cli/command_failure.h"
#include "cli/commands.h"
#include "cli/history_access.h"
#include "cli/history_formats.h"
#include "forms/diagnostics.h"
#include "forms/race_source.h"
#include "history/stop_signal.h"
#include "serve/change_wait.h"
#include "serve/day_races.h"
#include "serve/page_server.h"
#include "settings/settings.h"

namespace {

#ifdef TARVEX_ODDS_CHART
// The lines of the page's chart, as `chart` draws by default.
constexpr std::size_t kPageChartLines = 8;
#endif
// The highest TCP port. The count of its digits also limits the length of the port text in
// ParseListen.
constexpr int kMostPort = 65535;

// An empty string stands for an option that was not given.
struct ServeArguments {
  std::string data;
  std::string db;
  std::string listen;
};

struct ListenAddress {
  std::string host;
  int port = serve::kDefaultPort;
};

// "ADDRESS:PORT", "[IPv6]:PORT", or ADDRESS alone (the default port).
ListenAddress ParseListen(const std::string& given) {
  ListenAddress address;
  if (given.empty()) {
    address.host = serve::kDefaultHost;
    return address;
  }
  std::string host = given;
  std::string port;
  const std::size_t close = given.rfind(']');
  const std::size_t colon = given.rfind(':');
  // "[::1]:8080" gives host "::1" and port "8080", while "[::1]" alone leaves the port text empty
  // and so keeps the default.
  if (given.front() == '[' && close != std::string::npos) {
    host = given.substr(1, close - 1);
    if (close + 1 < given.size()) {
      // Anything but a colon after the bracket, as in "[::1]8080", empties the host, which is
      // refused below.
      if (given[close + 1] != ':') host.clear();
      // close + 2 is at most the length of the text, where substr() gives an empty string instead
      // of throwing.
      port = given.substr(close + 2);
    }
  } else if (colon != std::string::npos && given.find(':') == colon) {
    host = given.substr(0, colon);
    port = given.substr(colon + 1);
  }
  const auto bad = [&given] {
    return CommandFailure(CommandFailure::kBadInput, "--listen " + odds_io::ShownName(given) +
                                                         ": give ADDRESS:PORT, such as 0.0.0.0:" +
                                                         std::to_string(serve::kDefaultPort) +
                                                         " (a port of 0 takes a free one)");
  };
  if (host.empty()) throw bad();
  // The second test catches a colon with nothing after it: "localhost:" is refused and does not
  // fall back to the default port.
  if (!port.empty() || colon == given.size() - 1) {
    // The order matters: std::stoi throws on text that is no number or is too large, so length and
    // digits are tested first. "123456" fails by its length, while "99999" is converted and then
    // found to be above 65535.
    if (port.empty() || port.size() > std::to_string(kMostPort).size() ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > kMostPort) {
      throw bad();
    }
    address.port = std::stoi(port);
  }
  address.host = host;
  return address;
}

// Compares the text alone and looks up no name, so another name for this machine counts as
// reachable from outside. The answer only decides whether RunServe prints its notice.
bool OnlyThisMachine(const std::string& host) {
  return host.starts_with("127.") || host == "::1" || host == "localhost";
}

std::string UrlOf(const std::string& host, int port) {
  const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return "http://" + shown + ":" + std::to_string(port) + "/";
}

// The data directory to serve: --data, else the current directory's
// settings file where there is one (as the viewer reads it), else the
// current directory.
odds_io::RacePath FindServedPath(const std::string& data) {
  std::string given = data;
  if (given.empty()) {
    std::error_code error;
    given = std::filesystem::exists(settings::kSettingsFileName, error)
                ? std::string(settings::kSettingsFileName)
                : std::string(".");
  }
  // The reports are collected as text, not printed, so that they can become the message of the one
  // CommandFailure thrown below.
  std::ostringstream messages;
  odds_io::Diagnostics diagnostics(messages);
  const std::optional<std::vector<odds_io::RacePath>> found =
      odds_io::FindRacePaths({given}, diagnostics);
  if (!found) {
    std::string text = messages.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Removed from the front because the other failures thrown here carry no such prefix in their
    // text.
    const std::string prefix = "tarvex-odds: ";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    throw CommandFailure(diagnostics.ExitStatus(), text);
  }
  // One path was given and FindRacePaths succeeds only with a result for each, so there is a first
  // element.
  return found->front();
}

// The history and its charts, from one database read by one request at a
// time (its connection is for one thread).
serve::HistorySource HistoryOf(const std::string& db) {
  // Owned jointly by the callbacks of the returned source, so the mutex and the store live as long
  // as any copy of them does.
  struct Shared {
    std::mutex mutex;
    std::unique_ptr<history::HistoryStore> store;
  };
  auto shared = std::make_shared<Shared>();
  // Opened at once and not at the first request, so that a database that cannot be opened ends the
  // command before it listens.
  shared->store = OpenHistory(db, false);
  // The caller must already hold the mutex; it cannot be locked again here, as std::mutex is not
  // recursive. An unknown race and a database error both become "no history", so a failed request
  // does not end the server.
  const auto load = [shared](const std::string& race,
                             oddsfile::Pool pool) -> std::optional<history::OddsHistory> {
    try {
      const history::RecordedRace recorded = FindRaceOrFail(*shared->store, race, std::nullopt);
      return LoadHistoryOrFail(*shared->store, recorded, pool);
    } catch (const CommandFailure&) {
      return std::nullopt;
    } catch (const history::HistoryError&) {
      return std::nullopt;
    }
  };
  serve::HistorySource source;
  source.json = [shared, load](const std::string& race,
                               oddsfile::Pool pool) -> std::optional<std::string> {
    const std::lock_guard lock(shared->mutex);
    const std::optional<history::OddsHistory> odds = load(race, pool);
    if (!odds) return std::nullopt;
    std::ostringstream text;
    WriteHistoryJson(text, *odds, {});
    return text.str();
  };
#ifdef TARVEX_ODDS_CHART
  source.chart = [shared, load](const std::string& race,
                                oddsfile::Pool pool) -> std::optional<std::string> {
    // Held until the chart is finished, so charts are drawn one at a time and a request for JSON
    // waits meanwhile.
    const std::lock_guard lock(shared->mutex);
    const std::optional<history::OddsHistory> odds = load(race, pool);
    if (!odds) return std::nullopt;
    try {
      const ChartDrawer drawer;
      std::string svg;
      drawer.WriteChart("chart.svg", ChartOf(*odds, kPageChartLines),
                        [&svg](std::string_view bytes) {
                          svg += bytes;
                          return true;
                        });
      return svg;
    } catch (const CommandFailure&) {
      return std::nullopt;
    } catch (const chart::ChartError&) {
      return std::nullopt;
    }
  };
#endif
  return source;
}

// The arguments are checked and the database opened before anything is watched or bound, so
// mistakes end the command early. `stop` is declared before `changes`, which uses its handle, and
// is therefore destroyed after it.
void RunServe(const ServeArguments& arguments) {
  const ListenAddress address = ParseListen(arguments.listen);
  const odds_io::RacePath path = FindServedPath(arguments.data);
  // For a single odds file the directory around it is watched. It may be empty, meaning the
  // current directory, hence the "." below.
  const std::string directory = path.oddsFile ? path.oddsFile->directory : path.directory;
  std::optional<serve::HistorySource> history;
  if (!arguments.db.empty()) history = HistoryOf(arguments.db);

  const history::StopSignal stop;
  serve::DayRaces races(path);
  // Watched before the first reading, so that no change after it is missed.
#ifdef _WIN32
  serve::ChangeWait changes(directory.empty() ? "." : directory, stop.Event());
#else
  serve::ChangeWait changes(directory.empty() ? "." : directory, stop.fd());
#endif
  // The first reading comes before the server exists, so even the first request finds the races
  // loaded.
  races.Refresh();
  serve::PageServer server(races, std::move(history));
  if (!server.Bind(address.host, address.port)) {
    const std::string& why = server.BindError();
    throw CommandFailure(CommandFailure::kFileProblem, "cannot listen on " +
                                                           UrlOf(address.host, address.port) +
                                                           (why.empty() ? "" : " (" + why + ")"));
  }
  // Asked of the server because a given port of 0 is replaced by a free one, and the address shown
  // must be the real one.
  const int port = server.Port();
  std::cerr << "tarvex-odds serve: the races of " << odds_io::ShownName(path.given) << " at "
            << UrlOf(address.host, port) << "; Ctrl-C ends it" << std::endl;
  if (!OnlyThisMachine(address.host)) {
    std::cerr << "tarvex-odds serve: listening on " << address.host
              << ", not on this machine alone: anyone who can reach it on port " << port
              << " can read the page (read-only)" << std::endl;
  }
  // Listen() blocks this thread, so changes are followed on another. When the wait ends, for
  // instance on a signal, the loop ends and Stop() makes Listen() return. The thread uses locals
  // by reference, so it has to be joined before this function leaves.
  std::thread watch([&] {
    while (changes.Wait()) {
      const serve::DayRaces::Changes changed = races.Refresh();
      server.Announce(changed.races, changed.list);
    }
    server.Stop();
  });
  server.Listen();
  // Needed when Listen() returned for some reason other than the watch thread: without it that
  // thread would still be waiting for changes and join() would not return.
  changes.Stop();
  watch.join();
  // Without a signal, when the server ended by itself, no closing line is printed.
  if (stop.Requested()) {
    std::cerr << "tarvex-odds serve: stopped by " << history::SignalName(stop.Signal())
              << std::endl;
  }
}

}  // namespace

// As the callback runs after this function has returned, it shares ownership of the arguments that
// the options write to.
void AddServeCommand(CLI::App& app, int& status) {
  auto arguments = std::make_shared<ServeArguments>();
  CLI::App* command = app.add_subcommand(
      "serve",
      "Serve the day's races as a live page for a browser, and as JSON: every pool, the marks of "
      "what moved, updated as the files change. Read-only; SIGINT or SIGTERM ends it.");
  command->add_option("--data", arguments->data,
                      "The data directory, or a tarvex.env naming it (default: the current "
                      "directory's tarvex.env, else the current directory)");
  command->add_option("--db", arguments->db,
                      "A history database (as record writes it) for the races' history and "
                      "charts; without it the page has none");
  command->add_option(
      "--listen", arguments->listen,
      "ADDRESS:PORT to listen on (default: 127.0.0.1:" + std::to_string(serve::kDefaultPort) +
          ", this machine alone; 0.0.0.0:PORT lets the network in; port 0 takes "
          "a free one)");
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { RunServe(*arguments); }); });
}
