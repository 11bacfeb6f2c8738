// Every sentence our edge functions refuse with reaches the user as written: read from the
// migrations, answered by a fake server in each form the functions use, carried by the client and
// worded by FriendlyError.
#include "app/core/common/friendly_error.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/storage/secure_store.h"
#include "tests/support/local_http_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

struct EdgeSentence {
    QString file;
    QString text;
};

const QRegularExpression literal(QStringLiteral(R"('((?:[^']|'')*)')"));

// The text from `open` (just past an opening parenthesis) to its closing one, literals skipped.
QString enclosed(const QString& sql, qsizetype open) {
    int depth = 1;
    bool quoted = false;
    for (qsizetype at = open; at < sql.size(); ++at) {
        const QChar c = sql.at(at);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')') && --depth == 0)
            return sql.mid(open, at - open);
    }
    return {};
}

// The literals of a piece of SQL that are whole sentences (a format with %s is filled in first).
QStringList sentencesIn(const QString& sql) {
    const QRegularExpression sentence(QStringLiteral(R"(^[A-Z][^%]*\.$)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : literal.globalMatch(sql)) {
        const QString text = match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (sentence.match(text).hasMatch())
            found.append(text);
    }
    return found;
}

// The refusals of the edge functions: the sentences given to the helpers that put a sentence into
// a reply's `error`, written straight into `'error', '<sentence>'`, or chosen as a `refusal`.
QList<EdgeSentence> edgeSentences() {
    const QDir folder(sourcePath(QStringLiteral("server/sql")));
    const QStringList names = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList sources;
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        sources.append(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                      : QString());
    }

    const QRegularExpression helper(
        QStringLiteral(R"(function\s+velmora_private\.(\w+)\([^)]*\bp_error\s+text\)\s+returns\s+)"
                       R"((?:edge\.reply|jsonb)\b[^$]*\$\$[^$]*'error',\s*p_error\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList helpers;
    for (const QString& sql : sources) {
        for (const QRegularExpressionMatch& match : helper.globalMatch(sql))
            helpers.append(match.captured(1));
    }

    const QRegularExpression helperCall(
        QStringLiteral(R"(velmora_private\.(?:%1)\()").arg(helpers.join(QLatin1Char('|'))));
    const QRegularExpression errorEntry(QStringLiteral(R"('error',\s*('(?:[^']|'')*'))"));
    const QRegularExpression chosenRefusal(QStringLiteral(R"(\brefusal\s*:=([^;]*);)"));
    QList<EdgeSentence> all;
    QSet<QString> seen;
    for (qsizetype index = 0; index < sources.size(); ++index) {
        const QString& sql = sources[index];
        if (!sql.contains(QLatin1String("edge.reply")) && !helperCall.match(sql).hasMatch())
            continue;
        QStringList found;
        for (const QRegularExpressionMatch& call : helperCall.globalMatch(sql))
            found += sentencesIn(enclosed(sql, call.capturedEnd()));
        for (const QRegularExpressionMatch& entry : errorEntry.globalMatch(sql))
            found += sentencesIn(entry.captured(1));
        for (const QRegularExpressionMatch& chosen : chosenRefusal.globalMatch(sql))
            found += sentencesIn(chosen.captured(1));
        for (const QString& text : std::as_const(found)) {
            if (!seen.contains(text)) {
                seen.insert(text);
                all.append({names[index], text});
            }
        }
    }
    return all;
}

// The forms an edge function refuses in: a 200 envelope, a bare `error` on 200 or 400, and the
// suspended school's 403 envelope.
struct ReplyForm {
    int status;
    bool envelope;
};
const QList<ReplyForm> replyForms{{200, true}, {200, false}, {400, false}, {403, true}};

TEST(EdgeSentences, EveryRefusalOfTheEdgeFunctionsIsShownAsWritten) {
    const QList<EdgeSentence> sentences = edgeSentences();
    ASSERT_GT(sentences.size(), 40) << "the migrations were not found";
    const auto listed = [&](const QString& text) {
        return std::any_of(sentences.begin(), sentences.end(),
                           [&](const EdgeSentence& sentence) { return sentence.text == text; });
    };
    EXPECT_TRUE(listed(QStringLiteral("This email already belongs to a member of your school.")));
    EXPECT_TRUE(listed(QStringLiteral("Choose between 1 and 30 questions.")));
    EXPECT_TRUE(listed(QStringLiteral("SMS messages cannot contain links.")));
    EXPECT_TRUE(listed(QStringLiteral("Ask a question of up to 3000 characters.")));

    LocalHttpServer server;
    storage::MemorySecureStore store;
    backend::ClientOptions options;
    options.baseUrl = QUrl(QString::fromLatin1(server.baseUrl()));
    options.publishableKey = QStringLiteral("sb_publishable_test");
    options.secureStore = &store;
    backend::BackendClient client(options);
    for (const EdgeSentence& sentence : sentences) {
        for (const ReplyForm& form : replyForms) {
            SCOPED_TRACE((sentence.file + QStringLiteral(" ") + QString::number(form.status) +
                          QStringLiteral(": ") + sentence.text)
                             .toStdString());
            QJsonObject body{{QStringLiteral("error"), sentence.text}};
            if (form.envelope)
                body.insert(QStringLiteral("success"), false);
            server.setHandler([&](const RecordedRequest&) {
                return FakeReply{form.status, QJsonDocument(body).toJson()};
            });
            QString shown;
            try {
                runTask(client.functions().invoke(QStringLiteral("send-teacher-invitation")));
            } catch (const std::exception& error) {
                shown = app::FriendlyError::message(error);
            }
            EXPECT_EQ(shown, sentence.text);
        }
    }
}

} // namespace
} // namespace velmora::test
