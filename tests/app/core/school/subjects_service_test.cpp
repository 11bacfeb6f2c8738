// SubjectsService against the local backend: the subject library and the classes that offer a
// subject.
#include "app/core/school/classes_service.h"
#include "app/core/school/subjects_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::school::ClassesService;
using app::school::SubjectsService;

// Follows one subject through the backend: it is added, linked to a class, unlinked, linked again
// and at last made inactive. SubjectsService keeps the library while ClassesService keeps the
// links, and both work through the same administrator's client. The steps build on each other,
// since the ids read early on are used by the later calls.
class SubjectsServiceTest : public ::testing::Test {
protected:
    // Must stay above the two services: members are initialised in the order they are declared,
    // and both services take the client of this school.
    TestSchool school = TestSchool::create();
    SubjectsService service{*school.admin.client};
    ClassesService classes{*school.admin.client};
};

TEST_F(SubjectsServiceTest, SubjectsAndClassSubjectLinks) {
    // The outer spaces are there to be removed, and the code is also put in capitals: " math " is
    // stored as MATH.
    runTask(service.addSubject(QStringLiteral(" math "), QStringLiteral(" Mathematics "),
                               QStringLiteral(" Basic 2–9 ")));
    const QJsonObject subject = runTask(service.subjects()).first().toObject();
    EXPECT_EQ(subject.value(QStringLiteral("code")).toString(), QStringLiteral("MATH"));
    EXPECT_EQ(subject.value(QStringLiteral("name")).toString(), QStringLiteral("Mathematics"));
    const QString id = subject.value(QStringLiteral("id")).toString();
    const QString basic5 = school.addClass(QStringLiteral("Basic 5"), 5);
    runTask(classes.addSubjectToClass(basic5, id));
    const QString link = runTask(classes.classSubjects(basic5))
                             .first()
                             .toObject()
                             .value(QStringLiteral("id"))
                             .toString();
    // Removal takes the id of the link, not that of the subject or the class.
    runTask(classes.removeSubjectFromClass(link));
    // A class without subjects has no entry in the counts at all, rather than an entry of zero.
    EXPECT_FALSE(runTask(classes.classSubjectCounts()).contains(basic5));
    // Linking the same pair again after a removal must give exactly one link, and an active one.
    runTask(classes.addSubjectToClass(basic5, id));
    const QJsonArray links = runTask(classes.classSubjects(basic5));
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(links.first().toObject().value(QStringLiteral("active")).toBool());
    EXPECT_EQ(links.first()
                  .toObject()
                  .value(QStringLiteral("subjects"))
                  .toObject()
                  .value(QStringLiteral("code"))
                  .toString(),
              QStringLiteral("MATH"));
    // An inactive subject leaves the default list but is still returned when subjects() is called
    // with true.
    runTask(service.setSubjectActive(id, false));
    EXPECT_EQ(runTask(service.subjects()).size(), 0);
    EXPECT_EQ(runTask(service.subjects(true)).size(), 1); // catalogue rows never appear
}

} // namespace
} // namespace velmora::test
