#pragma once

#include <QString>

namespace velmora::test {

// The throwaway local backend that ctest's fixture started, as its settings file describes it.
struct TestBackend {
    QString dataDir;
    QString url;            // gateway base URL, e.g. http://127.0.0.1:54321
    QString publishableKey; // the anon key
    QString serviceKey;     // the service-role key
    QString jwtSecret;
    QString pgSocketDir;
    int pgPort = 0;

    // Loads once; fails the calling test (and returns an empty backend) when none is running.
    static const TestBackend& get();
    bool isValid() const { return !url.isEmpty(); }
};

} // namespace velmora::test
