// Renditions are made for every address in turn: one address that keeps ten renditions of a large
// picture in flight, each asked again as soon as it is answered, has its own answered as they
// come, and leaves room for a bystander's, which is made meanwhile.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/wait_until.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// 4096 x 4096, the largest picture a rendition is made of, in a few hundred kilobytes.
std::string largePicture() {
    QImage image(4096, 4096, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 4096, 2048, QColor(200, 30, 30));
    painter.fillRect(0, 2048, 4096, 2048, QColor(30, 30, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

// Renditions of one picture asked from one address, each at a width of its own (so that none is
// answered from those kept in memory), each connection asking again as soon as it is answered.
class RenditionCrowd {
public:
    RenditionCrowd(std::string address, std::string token, std::string key, int connections)
        : address_(std::move(address))
        , token_(std::move(token))
        , key_(std::move(key)) {
        for (int i = 0; i < connections; ++i)
            threads_.emplace_back([this] {
                while (!stop_) {
                    const int status = ask(1500 + next_++ % 1000);
                    std::lock_guard lock(mutex_);
                    ++statuses_[status];
                }
            });
    }
    ~RenditionCrowd() { stop(); }

    int ask(int width) const {
        const RawReply reply = rawExchange(
            rawRequest("GET",
                       "/storage/v1/render/image/authenticated/sample-files/" + key_ +
                           "?width=" + std::to_string(width),
                       "Authorization: Bearer " + token_ + "\r\nAccept: image/webp\r\n"),
            address_, 120s);
        return reply.status;
    }

    int answered() {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const auto& [status, times] : statuses_)
            count += times;
        return count;
    }

    // The statuses of the answers, once every connection has had its last.
    std::map<int, int> stop() {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
        threads_.clear();
        std::lock_guard lock(mutex_);
        return statuses_;
    }

private:
    const std::string address_;
    const std::string token_;
    const std::string key_;
    std::atomic<bool> stop_{false};
    std::atomic<int> next_{0};
    std::mutex mutex_;
    std::map<int, int> statuses_;
    std::vector<std::thread> threads_;
};

TEST(RenditionSharingTest, ABystandersRenditionIsMadeWhileOneAddressKeepsTenInFlight) {
    const SampleSchool school = SampleSchool::create();
    GatewayClient member;
    member.bearer(school.token);
    const std::string key = school.id + "/large.jpg";
    const Reply uploaded =
        member.post("/storage/v1/object/sample-files/" + key, largePicture(), {}, "image/jpeg");
    ASSERT_EQ(uploaded.status, 200) << uploaded.body;

    RenditionCrowd crowd(freshLoopbackAddress(), school.token, key, 10);
    ASSERT_TRUE(waitUntil([&] { return crowd.answered() > 0; }, 120s))
        << "the crowd's renditions are made";
    const RenditionCrowd bystander(freshLoopbackAddress(), school.token, key, 0);
    for (const int width : {76, 77, 78})
        EXPECT_EQ(bystander.ask(width), 200) << "the bystander's rendition at width " << width;
    EXPECT_THAT(crowd.stop(), testing::ElementsAre(testing::Pair(200, testing::Gt(0))))
        << "every one of the crowd's is made in its turn";
}

} // namespace
} // namespace velmora::test
