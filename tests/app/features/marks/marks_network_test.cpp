// Mark entry over a network that fails: the application talks to the local backend through a
// relay that can cut chosen requests. A save that never arrives keeps every typed cell and its
// draft; a save that arrived but whose read-back failed never leaves the teacher's own marks to
// be refused as changed by someone else.
#include "app/core/assessment/marks_draft_service.h"
#include "app/features/marks/marks_page.h"
#include "app/widgets/snack_bar.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/storage/secure_store.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/backend_session.h"
#include "tests/support/local_http_server.h"
#include "tests/support/marks_school.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <httplib.h>

namespace velmora::test {
namespace {

const QString ama = QStringLiteral("Ama Mensah");
const QString kofi = QStringLiteral("Kofi Boateng");
const QString connectionProblem =
    QStringLiteral("Connection problem — Please check your internet connection and try again.");
const QString marksSaved = QStringLiteral("Marks saved successfully.");

// Passes every request on to the local backend unless its target starts with a cut prefix; a
// cut request gets a reply that breaks off, as a dropped connection does. A request whose target
// starts with a lost prefix reaches the backend, but its answer breaks off on the way back.
class Relay {
public:
    Relay()
        : m_upstream(QUrl(TestBackend::get().url).host().toStdString(),
                     QUrl(TestBackend::get().url).port()) {
        m_server.setHandler([this](const RecordedRequest& request) { return relay(request); });
    }
    QUrl url() const { return m_server.url(); }
    QStringList cut;
    QStringList lost;

private:
    FakeReply relay(const RecordedRequest& request) {
        for (const QString& prefix : std::as_const(cut)) {
            if (request.target.startsWith(prefix.toUtf8()))
                return FakeReply::truncated();
        }
        httplib::Request forwarded;
        forwarded.method = request.method.toStdString();
        forwarded.path = request.target.toStdString();
        forwarded.body = request.body.toStdString();
        for (auto header = request.headers.begin(); header != request.headers.end(); ++header) {
            if (header.key() != "host" && header.key() != "content-length" &&
                header.key() != "connection")
                forwarded.headers.emplace(header.key().toStdString(), header.value().toStdString());
        }
        const httplib::Result result = m_upstream.send(forwarded);
        if (!result)
            return FakeReply::truncated();
        for (const QString& prefix : std::as_const(lost)) {
            if (request.target.startsWith(prefix.toUtf8()))
                return FakeReply::truncated();
        }
        FakeReply reply{result->status, QByteArray::fromStdString(result->body), {}};
        for (const auto& [name, value] : result->headers) {
            const QByteArray lower = QByteArray::fromStdString(name).toLower();
            if (lower != "content-length" && lower != "connection" && lower != "transfer-encoding")
                reply.headers.append(
                    {QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        }
        return reply;
    }

    LocalHttpServer m_server;
    httplib::Client m_upstream;
};

class MarksNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        useBackendAt(relay.url(), TestBackend::get().publishableKey, &store);
        runTask(backend::BackendClient::instance().auth().signInWithPassword(
            hill.teacher.email, hill.teacher.password));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new app::MarksPage(period));
        window.resize(1100, 760);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return markCell(&window, ama, classScoreTitle); }));
    }
    QString cell(int learner, const QString& component) const {
        return hill.learnerIds.at(learner) + QStringLiteral("::") + component;
    }
    QMap<QString, QString> draftTexts() {
        QMap<QString, QString> texts;
        const std::optional<QJsonObject> draft = runTask(
            app::assessment::MarksDraftService(&store).read(app::assessment::MarksDraftService::key(
                hill.teacher.userId, hill.school.id, period)));
        const QJsonObject cells =
            draft ? draft->value(QStringLiteral("cells")).toObject() : QJsonObject();
        for (auto entry = cells.begin(); entry != cells.end(); ++entry)
            texts.insert(entry.key(),
                         entry.value().toObject().value(QStringLiteral("text")).toString());
        return texts;
    }
    // Clicks "Save marks" and waits for the sentence it ends with.
    bool saves(const QString& outcome) {
        if (app::SnackBar* shown = app::SnackBar::current(&window))
            shown->hide();
        return clickText(&window, QStringLiteral("Save marks")) &&
               eventuallyShows(&window, outcome);
    }

    MarksSchool hill = MarksSchool::create({ama, kofi});
    QString period = hill.addPeriod(hill.termId);
    storage::MemorySecureStore store;
    Relay relay;
    QWidget window;
};

TEST_F(MarksNetwork, ASaveThatNeverArrivesKeepsEveryTypedCellAndItsDraft) {
    typeMark(&window, ama, classScoreTitle, QStringLiteral("24"));
    typeMark(&window, kofi, examTitle, QStringLiteral("66.5"));
    relay.cut = {QStringLiteral("/rest/v1/rpc/velmora_save_marks_batch")};
    ASSERT_TRUE(saves(connectionProblem));
    EXPECT_EQ(markCell(&window, ama, classScoreTitle)->text(), QStringLiteral("24"));
    EXPECT_EQ(markCell(&window, kofi, examTitle)->text(), QStringLiteral("66.5"));
    EXPECT_TRUE(showsText(&window, QStringLiteral("2 unsaved")));
    EXPECT_EQ(draftTexts().value(cell(0, hill.classScoreId)), QStringLiteral("24"));
    EXPECT_EQ(draftTexts().value(cell(1, hill.examId)), QStringLiteral("66.5"));
    EXPECT_TRUE(hill.storedMarks(period).isEmpty());

    relay.cut.clear();
    ASSERT_TRUE(saves(marksSaved));
    EXPECT_EQ(hill.storedMarks(period).size(), 2);
    EXPECT_TRUE(draftTexts().isEmpty());
}

TEST_F(MarksNetwork, AfterAStoredSaveWhoseReadBackFailedTheNextSaveIsNotRefused) {
    typeMark(&window, ama, classScoreTitle, QStringLiteral("24"));
    relay.cut = {QStringLiteral("/rest/v1/scores")};
    ASSERT_TRUE(saves(connectionProblem));
    EXPECT_EQ(hill.storedMarks(period).value(cell(0, hill.classScoreId)), QStringLiteral("24"));
    EXPECT_FALSE(showsText(&window, QStringLiteral("unsaved"))) << "the marks are stored";

    // Still cut off from reading: the teacher corrects the mark they just saved.
    typeMark(&window, ama, classScoreTitle, QStringLiteral("25"));
    typeMark(&window, ama, examTitle, QStringLiteral("50"));
    ASSERT_TRUE(saves(connectionProblem));
    EXPECT_FALSE(showsText(&window, QStringLiteral("Marks changed")));
    EXPECT_EQ(hill.storedMarks(period).value(cell(0, hill.classScoreId)), QStringLiteral("25"));
    EXPECT_EQ(hill.storedMarks(period).value(cell(0, hill.examId)), QStringLiteral("50"));

    relay.cut.clear();
    typeMark(&window, ama, examTitle, QString());
    ASSERT_TRUE(saves(marksSaved));
    EXPECT_FALSE(hill.storedMarks(period).contains(cell(0, hill.examId)))
        << "an emptied cell clears";
}

TEST_F(MarksNetwork, AfterASaveWhoseAnswerWasLostTheNextSaveIsNotRefused) {
    typeMark(&window, ama, examTitle, QStringLiteral("40"));
    ASSERT_TRUE(saves(marksSaved));
    // A mark typed and one emptied, saved; the backend stores both, the answer is lost.
    typeMark(&window, ama, classScoreTitle, QStringLiteral("24"));
    typeMark(&window, ama, examTitle, QString());
    relay.lost = {QStringLiteral("/rest/v1/rpc/velmora_save_marks_batch")};
    ASSERT_TRUE(saves(connectionProblem));
    EXPECT_EQ(hill.storedMarks(period).value(cell(0, hill.classScoreId)), QStringLiteral("24"))
        << "the backend stored the batch";
    EXPECT_FALSE(hill.storedMarks(period).contains(cell(0, hill.examId)));
    EXPECT_TRUE(showsText(&window, QStringLiteral("2 unsaved")));

    // Saving again, unchanged and then corrected, is never refused as someone else's change.
    relay.lost.clear();
    ASSERT_TRUE(saves(marksSaved));
    EXPECT_FALSE(showsText(&window, QStringLiteral("unsaved")));
    typeMark(&window, ama, classScoreTitle, QStringLiteral("25"));
    ASSERT_TRUE(saves(marksSaved));
    EXPECT_EQ(hill.storedMarks(period).value(cell(0, hill.classScoreId)), QStringLiteral("25"));
}

} // namespace
} // namespace velmora::test
