// velmora-backend: the local backend's HTTP gateway. Reads DATA DIR/settings, serves on the port
// of VELMORA_BACKEND_URL at 127.0.0.1 and logs requests to standard error.
#include "gateway_context.h"
#include "gateway_router.h"
#include "http_server.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>

using namespace velmora::gateway;

namespace {

std::map<std::string, std::string> readSettings(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        values[line.substr(0, equals)] = value;
    }
    return values;
}

int usage() {
    std::fprintf(stderr, "usage: velmora-backend --data DIR [--workers N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    size_t workers = 16;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            dataDir = argv[++i];
        else if (arg == "--workers" && i + 1 < argc)
            workers = static_cast<size_t>(std::stoul(argv[++i]));
        else
            return usage();
    }
    if (dataDir.empty())
        return usage();

    auto values = readSettings(dataDir + "/settings");
    GatewaySettings settings;
    settings.dataDir = dataDir;
    settings.baseUrl = values["VELMORA_BACKEND_URL"];
    settings.publishableKey = values["VELMORA_PUBLISHABLE_KEY"];
    settings.serviceKey = values["VELMORA_SERVICE_KEY"];
    settings.jwtSecret = values["VELMORA_JWT_SECRET"];
    const size_t colon = settings.baseUrl.rfind(':');
    if (settings.baseUrl.empty() || settings.jwtSecret.empty() || colon == std::string::npos) {
        std::fprintf(stderr, "velmora-backend: incomplete settings in %s/settings\n",
                     dataDir.c_str());
        return 1;
    }
    settings.port = std::stoi(settings.baseUrl.substr(colon + 1));
    // Every statement has a time limit (the slowest ones a school runs, such as a class's report
    // cards, take well under a second), and sorts and hashes go to disk early, so that the 16
    // sessions stay small however a request is shaped. No statement is compiled before it runs:
    // the planner's guesses about the row rules put many short reads far above the cost where it
    // tries, and compiling took longer than the read (a school's 5,000 portal accounts: 340 of
    // 460 ms).
    settings.conninfo = "host='" + values["VELMORA_PG_SOCKET_DIR"] +
                        "' port=" + values["VELMORA_PG_PORT"] +
                        " dbname=postgres user=authenticator application_name=velmora-backend"
                        " options='-c statement_timeout=15s -c work_mem=4MB -c jit=off'";

    // Signals are taken by one thread so that workers are never interrupted.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    GatewayContext context(settings);
    GatewayRouter router(context);
    HttpLimits limits;
    limits.workers = workers;
    // A quarter of the workers (one at least) stays free for addresses other than a busy one.
    limits.workersPerAddress = workers - std::min(workers, std::max<size_t>(1, workers / 4));
    // Room for every connection the server keeps, within what the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        const rlim_t others = 256 + limits.maxRefused; // the database, files, refused callers
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < limits.maxConnections + others)
            limits.maxConnections = files.rlim_cur > others + 256 ? files.rlim_cur - others : 256;
    }
    HttpServer server([&](const HttpRequest& request,
                          HttpResponse& response) { router.handle(request, response); },
                      limits);
    if (!server.listen("127.0.0.1", settings.port)) {
        std::fprintf(stderr, "velmora-backend: cannot listen on 127.0.0.1:%d\n", settings.port);
        return 1;
    }
    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    signalWaiter.detach();
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    std::fprintf(stderr, "velmora-backend listening on %s\n", settings.baseUrl.c_str());
    server.run();
    // Every connection has been told and closed, or the wait for its answer ran out: leave at once.
    std::fflush(stderr);
    std::_Exit(0);
}
