#include "school_pages.h"

#include <cstdio>
#include <httplib.h>
#include <stdexcept>

namespace velmora::bench {

namespace {

constexpr int kSizes[] = {200, 2000, 20000};
constexpr double kBudgetSeconds = 3.0;
constexpr int kMaxSamples = 200;
const std::string kPassword = "bench-secret";

// The first page of learners by name, with their enrolments and each enrolment's class, as the
// client asks for it.
std::string pagePath(const std::string& school) {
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
const std::string kColumns = "t0.\"id\" AS \"id\", t0.\"student_code\" AS \"student_code\", "
                             "t0.\"full_name\" AS \"full_name\", t0.\"gender\" AS \"gender\", "
                             "t0.\"status\" AS \"status\", jt1.v AS \"student_enrolments\"";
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
    const auto years =
        column(admin,
               "INSERT INTO public.academic_years (school_id, name, is_current) "
               "VALUES ($1::uuid, '2025/2026', false), ($1::uuid, '2026/2027', true) "
               "RETURNING id",
               {school.id});
    exec(admin,
         "INSERT INTO public.classes (school_id, name, level) "
         "SELECT $1::uuid, 'Basic ' || l || '-' || s, l "
         "FROM generate_series(2, 9) l, generate_series(1, greatest(1, $2::int / 320)) s",
         {school.id, size});
    exec(admin,
         "INSERT INTO public.students (school_id, student_code, full_name, gender, status) "
         "SELECT $1::uuid, 'L' || g, 'Learner ' || left(md5(g || $1::uuid::text), 12), "
         "(array['female', 'male'])[1 + g % 2], 'active' FROM generate_series(1, $2::int) g",
         {school.id, size});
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

struct Statement {
    std::string body;
    double explainMs;
};

// Runs the statement once under EXPLAIN ANALYZE and once for its result.
Statement runStatement(PGconn* connection, const std::string& sql, const std::string& school,
                       bool showPlans, const std::string& title) {
    const auto plan = column(connection, "EXPLAIN (ANALYZE, BUFFERS) " + sql, {school});
    double explainMs = -1;
    for (const auto& line : plan) {
        if (line.rfind("Execution Time: ", 0) == 0)
            explainMs = std::stod(line.substr(16));
    }
    if (showPlans) {
        std::printf("\n-- %s\n", title.c_str());
        for (const auto& line : plan)
            std::printf("%s\n", line.c_str());
    }
    return {exec(connection, "SELECT body FROM (" + sql + ") page (rows, body)", {school}),
            explainMs};
}

struct Figures {
    Latency gateway;
    Latency rules;
    Latency noRules;
    Latency pageFirstRules;
    Latency pageFirstNoRules;
    double explainRules;
    double explainNoRules;
    double explainPageFirstRules;
};

Figures measureSchool(const Settings& settings, const School& school, bool showPlans) {
    const std::string token = signIn(settings, school.adminEmail, kPassword);
    const httplib::Headers headers = {{"apikey", settings.at("VELMORA_PUBLISHABLE_KEY")},
                                      {"Authorization", "Bearer " + token}};
    httplib::Client client(settings.at("VELMORA_BACKEND_URL"));
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(600);
    const std::string path = pagePath(school.id);
    std::string gatewayBody;
    auto gatewayPage = [&] {
        const auto reply = client.Get(path.c_str(), headers);
        if (!reply || reply->status != 200)
            throw std::runtime_error("page read failed: " + (reply ? reply->body : "no reply"));
        gatewayBody = reply->body;
    };

    auto member = connect(settings, "authenticator");
    actAs(member.get(), school.adminId);
    auto service = connect(settings, "authenticator");
    actAsService(service.get());
    auto sqlPage = [&school](PGconn* connection, const std::string& sql) {
        return [connection, &sql, &school] { exec(connection, sql, {school.id}); };
    };

    Figures figures{};
    figures.gateway = measureWithin(kBudgetSeconds, kMaxSamples, gatewayPage);
    figures.rules = measureWithin(kBudgetSeconds, kMaxSamples, sqlPage(member.get(), kGatewaySql));
    figures.noRules =
        measureWithin(kBudgetSeconds, kMaxSamples, sqlPage(service.get(), kGatewaySql));
    figures.pageFirstRules =
        measureWithin(kBudgetSeconds, kMaxSamples, sqlPage(member.get(), kPageFirstSql));
    figures.pageFirstNoRules =
        measureWithin(kBudgetSeconds, kMaxSamples, sqlPage(service.get(), kPageFirstSql));

    const std::string size = std::to_string(school.learners);
    const Statement rules = runStatement(member.get(), kGatewaySql, school.id, showPlans,
                                         size + " learners, with row rules");
    const Statement noRules = runStatement(service.get(), kGatewaySql, school.id, showPlans,
                                           size + " learners, without row rules");
    const Statement pageFirst = runStatement(member.get(), kPageFirstSql, school.id, showPlans,
                                             size + " learners, page first, with row rules");
    figures.explainRules = rules.explainMs;
    figures.explainNoRules = noRules.explainMs;
    figures.explainPageFirstRules = pageFirst.explainMs;

    // Every form must give the page the gateway gave: fifty learners, the same rows.
    if (rules.body != gatewayBody || noRules.body != gatewayBody || pageFirst.body != gatewayBody)
        std::printf("note: the %d-learner page differs between the gateway and the SQL forms\n",
                    school.learners);
    if (exec(service.get(), "SELECT json_array_length($1::json)", {gatewayBody}) != "50")
        throw std::runtime_error("the page does not hold 50 learners");
    return figures;
}

} // namespace

void benchSchoolPages(const Settings& settings, bool showPlans) {
    auto admin = connect(settings, "postgres");
    std::vector<School> schools;
    for (const int learners : kSizes)
        schools.push_back(createSchool(admin.get(), learners));
    exec(admin.get(), "ANALYZE");

    std::vector<Figures> figures;
    for (const auto& school : schools)
        figures.push_back(measureSchool(settings, school, showPlans));

    std::printf("\nOne page: the first 50 learners by name with their enrolments and classes.\n"
                "Medians in ms; \"rules\" runs the gateway's statement over libpq as the school's "
                "administrator,\n\"no rules\" the same statement as the service role; \"page "
                "first\" cuts the page before the embeds.\n");
    std::printf("%8s %9s %9s %9s %10s %10s %11s %11s %11s %9s\n", "learners", "gateway", "rules",
                "no rules", "explain", "explain", "page first", "page first", "explain pf",
                "gateway/");
    std::printf("%8s %9s %9s %9s %10s %10s %11s %11s %11s %9s\n", "", "", "", "", "rules",
                "no rules", "rules", "no rules", "rules", "no rules");
    for (size_t i = 0; i < schools.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("%8d %9.2f %9.2f %9.2f %10.2f %10.2f %11.2f %11.2f %11.2f %9.2f\n",
                    schools[i].learners, f.gateway.median, f.rules.median, f.noRules.median,
                    f.explainRules, f.explainNoRules, f.pageFirstRules.median,
                    f.pageFirstNoRules.median, f.explainPageFirstRules,
                    f.gateway.median / f.noRules.median);
    }
}

} // namespace velmora::bench
