/*
 * Creates schools of three sizes, then times the same page of 50 learners read through the gateway
 * and read directly as SQL in four forms. benchSchoolPages builds the schools, refreshes the
 * planner's statistics and hands each school to measureSchool, which signs in as the administrator
 * that createSchool made. There the timed calls run in turn, the EXPLAIN ANALYZE rounds follow,
 * and the pages are then compared with the gateway's last body. The order of kForms ties the parts
 * together: latencies, figures and printed columns all follow it.
 */
#include "school_pages.h"

#include <algorithm>
#include <cstdio>
#include <httplib.h>
#include <iterator>
#include <stdexcept>

namespace velmora::bench {

namespace {

// Each size is above the page limit of 50, which the count check at the end of measureSchool
// relies on.
constexpr int kSizes[] = {200, 2000, 20000};
constexpr double kBudgetSeconds = 10.0;
constexpr int kMaxRounds = 200;
constexpr int kExplainRounds = 5;
const std::string kPassword = "bench-secret";

// The first page of learners by name, with their enrolments and each enrolment's class, as the
// client asks for it.
std::string pagePath(const std::string& school) {
    // The school id goes into the URL unescaped, which suits the uuid text createSchool gets back.
    // Columns, order and limit must stay in step with the SQL below, or the page comparison
    // reports differences.
    return "/rest/v1/students?select=id,student_code,full_name,gender,status,"
           "student_enrolments(id,academic_year_id,classes(name,level))"
           "&school_id=eq." +
           school + "&order=full_name.asc.nullslast&offset=0&limit=50";
}

// The embeds of one learner row t0.
const std::string kEmbeds =
    "LEFT JOIN LATERAL (SELECT coalesce(json_agg(rt1), '[]'::json) AS v FROM (SELECT t1.\"id\" "
    "AS \"id\", t1.\"academic_year_id\" AS \"academic_year_id\", jt2.v AS \"classes\" FROM "
    "public.\"student_enrolments\" t1 LEFT JOIN LATERAL (SELECT row_to_json(rt2) AS v FROM "
    "(SELECT t2.\"name\" AS \"name\", t2.\"level\" AS \"level\" FROM public.\"classes\" t2 WHERE "
    "t2.\"id\" = t1.\"class_id\") rt2) jt2 ON true WHERE t1.\"student_id\" = t0.\"id\") rt1) jt1 "
    "ON true";
// The aliases become the JSON keys in this order, and pages are compared as text, so even a
// reordered column counts as a difference.
const std::string kColumns = "t0.\"id\" AS \"id\", t0.\"student_code\" AS \"student_code\", "
                             "t0.\"full_name\" AS \"full_name\", t0.\"gender\" AS \"gender\", "
                             "t0.\"status\" AS \"status\", jt1.v AS \"student_enrolments\"";
// The page-first form uses this twice: inside to choose the 50 rows, and outside because a join
// does not promise to keep the order of its input.
const std::string kOrder = " ORDER BY t0.\"full_name\" ASC NULLS LAST";

// The statement the gateway builds for pagePath: embeds are joined to every learner of the school
// and the page is cut after them.
const std::string kGatewaySql =
    "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM (SELECT " + kColumns +
    " FROM public.\"students\" t0 " + kEmbeds + " WHERE (t0.\"school_id\" = $1::uuid)" + kOrder +
    " LIMIT 50 OFFSET 0) _r";

// The same page with the page cut first and the embeds computed for its rows only.
const std::string kPageFirstSql =
    "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM (SELECT " + kColumns +
    " FROM (SELECT * FROM public.\"students\" t0 WHERE (t0.\"school_id\" = $1::uuid)" + kOrder +
    " LIMIT 50 OFFSET 0) t0 " + kEmbeds + kOrder + ") _r";

struct School {
    int learners;
    std::string id;
    std::string adminId;
    std::string adminEmail;
};

// A school with an active administrator, two academic years, classes Basic 2 to 9 in streams of
// about forty, its learners enrolled this year and half of them last year too.
School createSchool(PGconn* admin, int learners) {
    School school{learners, "", "", ""};
    const std::string size = std::to_string(learners);
    // The random suffix gives each run its own school_code.
    school.id = exec(admin,
                     "INSERT INTO public.schools (name, school_code) VALUES ('Bench ' || $1, "
                     "'BENCH-' || $1 || '-' || left(gen_random_uuid()::text, 8)) RETURNING id",
                     {size});
    std::tie(school.adminId, school.adminEmail) = createAccount(admin, kPassword);
    exec(admin,
         "INSERT INTO public.school_users (id, school_id, role, full_name) "
         "VALUES ($1::uuid, $2::uuid, 'school_admin', 'Bench administrator')",
         {school.adminId, school.id});
    exec(admin,
         "INSERT INTO public.staff_profiles (staff_user_id, school_id, status) "
         "VALUES ($1::uuid, $2::uuid, 'active')",
         {school.adminId, school.id});
    // The loop below takes years[0] as last year and years[1] as the current one, so it relies on
    // the ids coming back in the order of VALUES.
    const auto years =
        column(admin,
               "INSERT INTO public.academic_years (school_id, name, is_current) "
               "VALUES ($1::uuid, '2025/2026', false), ($1::uuid, '2026/2027', true) "
               "RETURNING id",
               {school.id});
    // Integer division sets the streams per level: 200 learners give 0, raised to 1, so 8 classes
    // of 25; 2000 give 6, so 48 classes of about 42; 20000 give 62, so 496 classes of about 40.
    exec(admin,
         "INSERT INTO public.classes (school_id, name, level) "
         "SELECT $1::uuid, 'Basic ' || l || '-' || s, l "
         "FROM generate_series(2, 9) l, generate_series(1, greatest(1, $2::int / 320)) s",
         {school.id, size});
    // Names come from a hash, so name order is unrelated to insertion order. The gender index is 1
    // or 2 because SQL arrays start at 1.
    exec(admin,
         "INSERT INTO public.students (school_id, student_code, full_name, gender, status) "
         "SELECT $1::uuid, 'L' || g, 'Learner ' || left(md5(g || $1::uuid::text), 12), "
         "(array['female', 'male'])[1 + g % 2], 'active' FROM generate_series(1, $2::int) g",
         {school.id, size});
    // Learners are numbered from 1 and classes from 0 in a fixed order, so a learner gets the same
    // class in both years. Year 1 takes every learner and year 0 only even n: 200 learners give
    // 100 + 200 enrolments. With 8 classes, even n reach only k = 0, 2, 4 and 6, so last year's
    // 100 sit in four classes of 25.
    for (size_t year = 0; year < years.size(); ++year) {
        exec(admin,
             "INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
             "academic_year_id) "
             "SELECT $1::uuid, s.id, c.id, $2::uuid "
             "FROM (SELECT id, row_number() OVER (ORDER BY id) AS n FROM public.students "
             "      WHERE school_id = $1::uuid) s "
             "JOIN (SELECT id, row_number() OVER (ORDER BY name) - 1 AS k, count(*) OVER () AS "
             "      total FROM public.classes WHERE school_id = $1::uuid) c ON c.k = s.n % c.total "
             "WHERE $3::int = 1 OR s.n % 2 = 0",
             {school.id, years[year], std::to_string(year)});
    }
    return school;
}

// The four ways the page is read directly: the gateway's statement and the page-first form, each
// as the school's administrator (row rules apply) and as the service role (no row rules).
struct Form {
    const char* title;
    const std::string* sql;
    bool rules;
};
// The order is fixed by its users: form i is latency i + 1 in measureSchool, and the printed table
// and the closing ratio address the forms by number.
const Form kForms[] = {{"with row rules", &kGatewaySql, true},
                       {"without row rules", &kGatewaySql, false},
                       {"page first, with row rules", &kPageFirstSql, true},
                       {"page first, without row rules", &kPageFirstSql, false}};
constexpr size_t kFormCount = std::size(kForms);

struct Figures {
    Latency gateway;
    Latency forms[kFormCount];
    double explained[kFormCount]; // median "Execution Time" of EXPLAIN ANALYZE
};

// Reads the number after the 16 characters of the prefix; stod stops at the unit, so "Execution
// Time: 12.345 ms" gives 12.345.
double executionTime(const std::vector<std::string>& plan) {
    for (const auto& line : plan) {
        if (line.rfind("Execution Time: ", 0) == 0)
            return std::stod(line.substr(16));
    }
    throw std::runtime_error("EXPLAIN ANALYZE gave no execution time");
}

// Sorts its own copy and needs at least one value. An even count gives the upper of the two middle
// values: 4, 1, 3, 2 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measureSchool(const Settings& settings, const School& school, bool showPlans) {
    const std::string token = signIn(settings, school.adminEmail, kPassword);
    const httplib::Headers headers = {{"apikey", settings.at("VELMORA_PUBLISHABLE_KEY")},
                                      {"Authorization", "Bearer " + token}};
    httplib::Client client(settings.at("VELMORA_BACKEND_URL"));
    // One connection is kept alive so that connecting is not part of each latency, and small
    // packets are sent without waiting to be merged.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(600);
    const std::string path = pagePath(school.id);
    // Each gateway call overwrites this, so after the timing it holds the last reply, the one the
    // SQL pages are compared with.
    std::string gatewayBody;
    std::vector<std::function<void()>> calls = {[&] {
        const auto reply = client.Get(path.c_str(), headers);
        if (!reply || reply->status != 200)
            throw std::runtime_error("page read failed: " + (reply ? reply->body : "no reply"));
        gatewayBody = reply->body;
    }};

    // The role belongs to the session, so two sessions stay open side by side and no timed call
    // includes a switch of role.
    auto member = connect(settings, "authenticator");
    actAs(member.get(), school.adminId);
    auto service = connect(settings, "authenticator");
    actAsService(service.get());
    auto sessionOf = [&](const Form& form) { return form.rules ? member.get() : service.get(); };
    // The lambdas refer to elements of kForms, which outlive the loop, and to locals of this
    // function, so calls must not be used after it returns.
    for (const Form& form : kForms)
        calls.push_back(
            [&, connection = sessionOf(form)] { exec(connection, *form.sql, {school.id}); });

    Figures figures{};
    const auto latencies = measureInTurn(calls, 1, kMaxRounds, kBudgetSeconds);
    figures.gateway = latencies[0];
    std::vector<std::vector<double>> explained(kFormCount);
    double spent = 0;
    // The first round runs whatever the budget, so median has a value for each form. spent adds up
    // execution times in milliseconds, hence the factor 1000: 10 s become 10000.
    for (int round = 0; round < kExplainRounds && (round == 0 || spent < kBudgetSeconds * 1000);
         ++round) {
        for (size_t i = 0; i < kFormCount; ++i) {
            const auto plan = column(sessionOf(kForms[i]),
                                     "EXPLAIN (ANALYZE, BUFFERS) " + *kForms[i].sql, {school.id});
            explained[i].push_back(executionTime(plan));
            spent += explained[i].back();
            if (showPlans && round == 0) {
                std::printf("\n-- %d learners, %s\n", school.learners, kForms[i].title);
                for (const auto& line : plan)
                    std::printf("%s\n", line.c_str());
            }
        }
    }
    // The statements return a count and the page, and exec gives only a first column, so the query
    // around them names both and selects the body. A difference prints a note and the run goes on.
    for (size_t i = 0; i < kFormCount; ++i) {
        figures.forms[i] = latencies[i + 1];
        figures.explained[i] = median(explained[i]);
        // Every form must give the page the gateway gave.
        if (exec(sessionOf(kForms[i]), "SELECT body FROM (" + *kForms[i].sql + ") page (n, body)",
                 {school.id}) != gatewayBody)
            std::printf("note: %d learners, %s: the page differs from the gateway's\n",
                        school.learners, kForms[i].title);
    }
    // Pages that agree could still all be short, for example if row rules hid learners; counting
    // the gateway's page rules that out and stops the run otherwise.
    if (exec(service.get(), "SELECT json_array_length($1::json)", {gatewayBody}) != "50")
        throw std::runtime_error("the page does not hold 50 learners");
    return figures;
}

} // namespace

void benchSchoolPages(const Settings& settings, bool showPlans) {
    auto admin = connect(settings, "postgres");
    std::vector<School> schools;
    // All schools exist before the first measurement, so each size is read from tables that hold
    // the same 22200 new learners.
    for (const int learners : kSizes)
        schools.push_back(createSchool(admin.get(), learners));
    // After the bulk inserts the planner's statistics are out of date; refreshing them lets the
    // plans rest on the present row counts.
    exec(admin.get(), "ANALYZE");

    std::vector<Figures> figures;
    for (const auto& school : schools)
        figures.push_back(measureSchool(settings, school, showPlans));

    std::printf(
        "\nOne page: the first 50 learners by name with their enrolments and classes, in ms.\n"
        "The statement as the gateway builds it and with the page cut before the embeds "
        "(page first),\nover libpq as the school's administrator (rules) and as the "
        "service role (no rules).\n");
    std::printf("%8s %8s | %-36s | %-36s\n", "", "", "median of calls in turn",
                "EXPLAIN ANALYZE execution, median");
    std::printf("%8s %8s | %8s %8s %8s %8s | %8s %8s %8s %8s\n", "learners", "gateway", "rules",
                "no rules", "pf rules", "pf none", "rules", "no rules", "pf rules", "pf none");
    for (size_t i = 0; i < schools.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("%8d %8.2f | %8.2f %8.2f %8.2f %8.2f | %8.2f %8.2f %8.2f %8.2f\n",
                    schools[i].learners, f.gateway.median, f.forms[0].median, f.forms[1].median,
                    f.forms[2].median, f.forms[3].median, f.explained[0], f.explained[1],
                    f.explained[2], f.explained[3]);
    }
    // Shows what the gateway and the row rules add to the bare statement: medians of 6 ms and 4 ms
    // print 1.50.
    std::printf("gateway / statement without rules:");
    for (size_t i = 0; i < schools.size(); ++i)
        std::printf(" %.2f (%d)", figures[i].gateway.median / figures[i].forms[1].median,
                    schools[i].learners);
    std::printf("\n");
}

} // namespace velmora::bench
