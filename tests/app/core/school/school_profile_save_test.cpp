// Saving the school profile with its logo against the local backend: which files stay in the
// bucket and what the school row refers to after uploads, removals and a failed save.
#include "app/core/school/school_profile_save.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::school::LogoChange;
using app::school::SchoolProfileForm;
using app::school::SchoolProfileSave;

// Encodes a small image in memory, so the tests need no file on disk. The file name is the same
// for each colour; only the picture's bytes differ between two uploads.
ui::PickedImage png(Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {QStringLiteral("logo.png"), QStringLiteral("image/png"), bytes};
}

class SchoolProfileSaveTest : public ::testing::Test {
protected:
    // Lists only the files under the folder named after this school's id, so logos left by other
    // tests are not counted.
    QStringList storedLogos() const {
        QStringList names;
        for (const QJsonValue& row : TestBackend::get().sql(
                 QStringLiteral("SELECT name FROM storage.objects WHERE bucket_id = "
                                "'school-logos' AND name LIKE $1 || '/%' ORDER BY name"),
                 {school.id}))
            names.append(row.toObject().value(QStringLiteral("name")).toString());
        return names;
    }
    // A cleared logo may be NULL in the table; it is turned into an empty string so that it
    // compares equal to QString().
    QString logoUrl() const {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT coalesce(logo_url, '') AS u FROM public.schools "
                                "WHERE id = $1::uuid"),
                 {school.id})
            .first()
            .toObject()
            .value(QStringLiteral("u"))
            .toString();
    }
    // Only the name and the school code are filled in. The code is the one field a test varies, to
    // provoke a clash with another school.
    SchoolProfileForm form(const QString& code = {}) const {
        return {QStringLiteral("Hill School"), code, {}, {}, {}, {}, {}, {}};
    }
    // Returns the logo address that holds after the save, which the tests compare with the school
    // row. The parts of a logo change are the current address, a newly picked image and the
    // removal flag.
    QString save(const LogoChange& logo, const QString& code = {}) {
        return runTask(saver.save(form(code), logo));
    }

    TestSchool school = TestSchool::create();
    SchoolProfileSave saver{*school.admin.client};
};

TEST_F(SchoolProfileSaveTest, ANewLogoReplacesTheOldFileAndRemovingClearsIt) {
    const QString first = save({{}, png(Qt::red), false});
    EXPECT_EQ(logoUrl(), first);
    ASSERT_EQ(storedLogos().size(), 1);
    EXPECT_TRUE(first.endsWith(storedLogos().first()));

    // The address from the first save is passed as the current logo, which tells the save what it
    // is replacing. The new address must differ although both pictures are called logo.png.
    const QString second = save({first, png(Qt::blue), false});
    EXPECT_NE(second, first);
    EXPECT_EQ(logoUrl(), second);
    ASSERT_EQ(storedLogos().size(), 1) << "only the new file stays";
    EXPECT_TRUE(second.endsWith(storedLogos().first()));

    EXPECT_EQ(save({second, std::nullopt, false}), second) << "no change keeps the logo";
    EXPECT_EQ(storedLogos().size(), 1);

    // With the removal flag set, the returned address, the school row and the bucket must all end
    // up empty.
    EXPECT_EQ(save({second, std::nullopt, true}), QString());
    EXPECT_EQ(logoUrl(), QString());
    EXPECT_TRUE(storedLogos().isEmpty());
}

// The update is refused (another school has the code) after the upload: the new file goes, the
// stored logo stays as it was, file and all.
TEST_F(SchoolProfileSaveTest, AFailedSaveKeepsTheStoredLogoWorking) {
    const QString stored = save({{}, png(Qt::red), false});
    const TestSchool other = TestSchool::create();
    // The code already belongs to the other school, so the update breaks a unique constraint,
    // which PostgreSQL reports as 23505.
    EXPECT_EQ(errorCodeOf(saver.save(form(other.code), {stored, png(Qt::blue), false})),
              QStringLiteral("23505"));
    EXPECT_EQ(logoUrl(), stored);
    ASSERT_EQ(storedLogos().size(), 1);
    EXPECT_TRUE(stored.endsWith(storedLogos().first()));
    // The same clash with a removal instead of an upload: the old file may be deleted only once
    // the row has been saved, or the row would point to a missing file.
    EXPECT_EQ(errorCodeOf(saver.save(form(other.code), {stored, std::nullopt, true})),
              QStringLiteral("23505"));
    EXPECT_EQ(storedLogos().size(), 1) << "a removal that was not saved deletes nothing";
}

} // namespace
} // namespace velmora::test
