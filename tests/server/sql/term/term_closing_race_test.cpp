// Finalizing a term while another session writes into it: the write that comes while the closure
// holds the term waits for it and is then refused, so nothing lands in a finalized term.
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace velmora::test {
namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A database session of its own, signed in as an account inside each transaction it opens.
class Session {
public:
    // Each session has its own libpq connection, because the test needs two transactions open at
    // the same time. The host is a directory, which libpq takes as the place of the server's Unix
    // socket.
    Session() {
        const TestBackend& backend = TestBackend::get();
        const QByteArray conninfo =
            QStringLiteral("host='%1' port=%2 dbname=postgres user=postgres")
                .arg(backend.pgSocketDir)
                .arg(backend.pgPort)
                .toUtf8();
        // A failed connection still gives an object here; isOpen() is what tells whether it can be
        // used.
        m_connection.reset(PQconnectdb(conninfo.constData()));
    }

    bool isOpen() const { return PQstatus(m_connection.get()) == CONNECTION_OK; }
    int pid() const { return PQbackendPID(m_connection.get()); }

    // Runs the statements and waits; the first error's message, or "done".
    QString run(const QString& statements) {
        // One call may carry several statements separated by semicolons. The server runs them in
        // order and skips the rest after the first error.
        if (PQsendQuery(m_connection.get(), statements.toUtf8().constData()) == 0)
            return QString::fromUtf8(PQerrorMessage(m_connection.get()));
        return outcome();
    }

    // Sends the statements without waiting for them.
    bool send(const QString& statements) {
        return PQsendQuery(m_connection.get(), statements.toUtf8().constData()) == 1;
    }

    // PQisBusy does not read from the socket itself. Without PQconsumeInput before it, a finished
    // query would go on looking busy.
    bool isBusy() {
        PQconsumeInput(m_connection.get());
        return PQisBusy(m_connection.get()) == 1;
    }

    // Waits for what was sent; the first error's message, or "done".
    QString outcome() {
        QString first = QStringLiteral("done");
        // Results must be read until null comes back, or libpq refuses the next query on this
        // connection. Reading on after an error also keeps `first` at the earliest message.
        while (PGresult* raw = PQgetResult(m_connection.get())) {
            const Result result(raw, PQclear);
            if (PQresultStatus(raw) == PGRES_FATAL_ERROR && first == QStringLiteral("done"))
                first = QString::fromUtf8(PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY));
        }
        return first;
    }

private:
    // Closing the connection makes the server roll back a transaction still open, so a session
    // that goes out of scope leaves no locks behind.
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_connection{nullptr, PQfinish};
};

// The transaction is opened but not ended: the caller decides when to commit. Both values are
// filled in by one arg() call, so a percent sign inside the statement is not taken for a
// placeholder.
QString signedIn(const QString& account, const QString& statement) {
    return QStringLiteral("begin; select test_support.act_as('%1'); %2;").arg(account, statement);
}

// The session waits for a lock, or has finished without waiting.
bool waitsForLock(Session& session) {
    // 500 tries with a pause of 10 ms give the session at least five seconds to reach the lock.
    for (int tries = 0; tries < 500; ++tries) {
        // A query that is no longer busy has finished, so it did not stop at a lock.
        if (!session.isBusy())
            return false;
        // Asked over the backend's connection, since the session being watched is blocked and
        // cannot answer for itself.
        const QJsonArray waiting = TestBackend::get().sql(
            QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int AND "
                           "wait_event_type = 'Lock'"),
            {QString::number(session.pid())});
        if (!waiting.isEmpty())
            return true;
        QThread::msleep(10);
    }
    return false;
}

QString value(const QJsonArray& rows, const QString& column) {
    return rows.first().toObject().value(column).toString();
}

TEST(TermClosingRace, AWriteWhileTheTermClosesWaitsAndIsRefused) {
    const TestBackend& backend = TestBackend::get();
    ASSERT_TRUE(backend.isValid());
    const QJsonObject school =
        backend
            .sql(QStringLiteral("SELECT * FROM test_support.one_school('R', 'Race Basic', "
                                "'Ama Mensah')"))
            .first()
            .toObject();
    const auto id = [&school](const char* column) {
        return school.value(QString::fromLatin1(column)).toString();
    };
    // Periods need a marking scheme to refer to, so it is made before them.
    const QString scheme =
        value(backend.sql(QStringLiteral("SELECT velmora_private.seed_standard_scheme($1::uuid) "
                                         "AS id"),
                          {id("school")}),
              QStringLiteral("id"));
    // Each term is ready to close: one approved period. Science is offered but has no period yet.
    for (const char* term : {"term1", "term2", "term3"})
        backend.sql(QStringLiteral("INSERT INTO public.assessment_periods (school_id, term_id, "
                                   "class_id, subject_id, scheme_id, status) VALUES ($1::uuid, "
                                   "$2::uuid, $3::uuid, $4::uuid, $5::uuid, 'approved') "
                                   "RETURNING id"),
                    {id("school"), id(term), id("class"), id("subject"), scheme});
    // No period is stored for Science during setup, so one found for it at the end can only have
    // come from a racing write.
    const QString science = value(
        backend.sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) VALUES "
                                   "($1::uuid, 'Science', 'SCI') RETURNING id"),
                    {id("school")}),
        QStringLiteral("id"));
    backend.sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, "
                               "subject_id) VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
                {id("school"), id("class"), science});

    const QString lockedResults =
        QStringLiteral("Approved results are locked because this term has been finalized.");
    // Each case has a term of its own, because its closure is committed and the term stays
    // finalized. The writes differ in path: a direct insert, a procedure that prepares
    // assessments, and an insert into attendance, which has its own refusal text.
    const struct {
        const char* term;
        QString write;
        QString refusal;
    } cases[] = {
        {"term1",
         QStringLiteral("insert into public.assessment_periods (school_id, term_id, class_id, "
                        "subject_id, scheme_id) values ('%1', '%2', '%3', '%4', '%5')")
             .arg(id("school"), id("term1"), id("class"), science, scheme),
         lockedResults},
        {"term2",
         QStringLiteral("select public.velmora_prepare_term_assessments('%1', null, false)")
             .arg(id("term2")),
         lockedResults},
        {"term3",
         QStringLiteral("insert into public.attendance_records (school_id, student_id, term_id, "
                        "present_days, school_days) values ('%1', '%2', '%3', 50, 60)")
             .arg(id("school"), id("learner"), id("term3")),
         QStringLiteral("Attendance changes are not allowed for a finalized term. Ask your "
                        "school administrator to reopen the term.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write.toStdString());
        // New sessions for each case, so a transaction left aborted by a refused write does not
        // reach the next one.
        Session closing;
        Session writing;
        ASSERT_TRUE(closing.isOpen() && writing.isOpen());
        // The closure has run but is not committed, so it still holds its locks while the other
        // session starts to write.
        ASSERT_EQ(closing.run(signedIn(
                      id("admin"),
                      QStringLiteral("select public.close_academic_term('%1')").arg(id(c.term)))),
                  QStringLiteral("done"));
        // Sent without waiting, because the commit that frees the term comes from this same thread
        // further down; waiting here would block for good. The trailing commit would make the row
        // permanent if the write were let through.
        ASSERT_TRUE(writing.send(signedIn(id("admin"), c.write) + QStringLiteral(" commit;")));
        // A failed check here does not end the test, so the closure is still committed and the
        // writer can finish.
        EXPECT_TRUE(waitsForLock(writing)) << "the write did not wait for the closing term";
        // Must come before outcome(), which returns only when the writer has its lock and has run
        // to its end.
        ASSERT_EQ(closing.run(QStringLiteral("commit;")), QStringLiteral("done"));
        EXPECT_EQ(writing.outcome(), c.refusal);
    }
    // Counts what is stored, so a write that was reported as refused but landed anyway would still
    // be noticed. The approved periods from the setup belong to another subject and stay out of
    // the count.
    const QJsonArray landed = backend.sql(
        QStringLiteral("SELECT (SELECT count(*) FROM public.assessment_periods WHERE school_id = "
                       "$1::uuid AND subject_id = $2::uuid) AS periods, (SELECT count(*) FROM "
                       "public.attendance_records WHERE school_id = $1::uuid) AS attendance"),
        {id("school"), science});
    EXPECT_EQ(landed.first().toObject().value(QStringLiteral("periods")).toInt(), 0);
    EXPECT_EQ(landed.first().toObject().value(QStringLiteral("attendance")).toInt(), 0);
}

} // namespace
} // namespace velmora::test
