#include "tests/support/test_backend.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace velmora::test {

static QHash<QString, QString> readSettings(const QString& path) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const int equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        QString value = line.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) &&
            value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(equals), value);
    }
    return values;
}

const TestBackend& TestBackend::get() {
    static const TestBackend backend = [] {
        TestBackend loaded;
        loaded.dataDir = qEnvironmentVariable("VELMORA_TEST_BACKEND_DIR");
        const auto values = readSettings(QDir(loaded.dataDir).filePath(QStringLiteral("settings")));
        loaded.url = values.value(QStringLiteral("VELMORA_BACKEND_URL"));
        loaded.publishableKey = values.value(QStringLiteral("VELMORA_PUBLISHABLE_KEY"));
        loaded.serviceKey = values.value(QStringLiteral("VELMORA_SERVICE_KEY"));
        loaded.jwtSecret = values.value(QStringLiteral("VELMORA_JWT_SECRET"));
        loaded.pgSocketDir = values.value(QStringLiteral("VELMORA_PG_SOCKET_DIR"));
        loaded.pgPort = values.value(QStringLiteral("VELMORA_PG_PORT")).toInt();
        return loaded;
    }();
    if (!backend.isValid())
        ADD_FAILURE() << "No local backend is running for the tests (VELMORA_TEST_BACKEND_DIR="
                      << backend.dataDir.toStdString() << ")";
    return backend;
}

} // namespace velmora::test
