// The portal's pages offscreen against the local backend, as a parent sees them: the top bar with
// the school's logo, scores as stored, the figure tiles, the pickers at both widths, the error view
// that a load without anything to show falls back to, and the sign-in page's sent view.
#include "app/widgets/school_logo.h"
#include "tests/support/local_http_server.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/portal_school.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class PortalLooksTest : public ::testing::Test {
protected:
    PortalSchool portal = PortalSchool::create(QStringLiteral("Hill View Basic School"));

    QString at() const { return QStringLiteral("/portal?school=") + portal.school.code; }
    void setLogo(const QString& address) const {
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.schools SET logo_url = $1 WHERE id = $2 RETURNING id"),
            {address, portal.school.id});
    }
};

// The cells of the results table's row for a subject, as drawn.
QStringList resultRow(QWidget* root, const QString& subject) {
    for (QTableWidget* table : root->findChildren<QTableWidget*>()) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!table->item(row, 0) || table->item(row, 0)->text() != subject)
                continue;
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells.append(table->item(row, column) ? table->item(row, column)->text()
                                                      : QString());
            return cells;
        }
    }
    return {};
}

// The widget the text is drawn on, or one of its ancestors, that is as high as a figure tile.
int tileHeightAround(QWidget* root, const QString& label) {
    QWidget* shown = findWidgetByText(root, label);
    int height = 0;
    for (QWidget* part = shown; part && part != root; part = part->parentWidget())
        if (part->minimumHeight() == part->maximumHeight())
            height = part->height();
    return height;
}

TEST_F(PortalLooksTest, TheTopBarCarriesTheSchoolLogoAndScoresReadAsStored) {
    // 24 + 25.99: rounded to one decimal the total would read 50.0, a figure of another grade.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.result_records SET exam_score = 25.99, total_score = 49.99, "
                       "grade = '7' WHERE student_id = $1 RETURNING id"),
        {portal.ama});
    LocalHttpServer images;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    images.setHandler([png](const RecordedRequest&) {
        return FakeReply{200, png, {{"Content-Type", "image/png"}}};
    });

    const struct {
        QString logo;
        bool picture;
        const char* why;
    } cases[] = {
        {images.url(QStringLiteral("/logo.png")).toString(), true, "the school's logo"},
        {QString(), false, "no logo: the app icon"},
        {LocalHttpServer::unreachableUrl(QStringLiteral("/logo.png")).toString(), false,
         "a logo that fails: the app icon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        setLogo(c.logo);
        AppWindow window(1280, 1000);
        window.signInAs(portal.parent);
        ASSERT_EQ(window.open(at()), QStringLiteral("/portal"));
        ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Approved results")));
        const QStringList drawn = drawnTexts(window.page());
        EXPECT_EQ(drawn.mid(0, 2),
                  (QStringList{QStringLiteral("Parent & Learner Portal"),
                               QStringLiteral("School-approved information only")}));
        EXPECT_FALSE(drawn.contains(QStringLiteral("Retry")));
        EXPECT_EQ(resultRow(window.page(), QStringLiteral("Mathematics")),
                  (QStringList{"Mathematics", "24.0", "25.99", "49.99", "7", "1", "Very good"}));
        EXPECT_TRUE(toolButtonOnLine(window.page(), QStringLiteral("Parent & Learner Portal"),
                                     QStringLiteral("Sign out")));

        app::SchoolLogo* logo = window.page()->findChild<app::SchoolLogo*>();
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->size(), QSize(42, 42));
        ASSERT_TRUE(waitUntil([&] {
            logo = window.page()->findChild<app::SchoolLogo*>();
            return logo && !logo->isLoading();
        }));
        EXPECT_EQ(!logo->showsAppIcon(), c.picture);

        // Every tile is 145 high at the standard text size, the text under its value uncut.
        for (const char* label : {"Average", "Subjects", "Attendance", "Class"})
            EXPECT_EQ(tileHeightAround(window.page(), QString::fromLatin1(label)), 145) << label;
    }
}

// The line under the learner's name joins the code and the gender; a learner without a gender
// reads the code alone, with no separator left hanging after it.
TEST_F(PortalLooksTest, TheLearnerLineShowsOnlyThePartsThereAre) {
    const QString code =
        TestBackend::get()
            .sql(QStringLiteral("SELECT student_code FROM public.students WHERE id = $1"),
                 {portal.ama})
            .at(0)[QStringLiteral("student_code")]
            .toString();
    ASSERT_FALSE(code.isEmpty());
    const struct {
        QString gender; // empty: none stored
        QString line;
    } cases[] = {{QString(), code},
                 {QStringLiteral("female"), code + QStringLiteral("  ·  female")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.students SET gender = nullif($1, '') WHERE id = $2 "
                           "RETURNING id"),
            {c.gender, portal.ama});
        AppWindow window(1280, 1000);
        window.signInAs(portal.parent);
        ASSERT_EQ(window.open(at()), QStringLiteral("/portal"));
        ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Approved results")));
        QStringList lines;
        for (const QString& drawn : drawnTexts(window.page()))
            if (drawn.startsWith(code))
                lines.append(drawn);
        EXPECT_EQ(lines.join(QStringLiteral(" | ")).toStdString(), c.line.toStdString());
    }
}

TEST_F(PortalLooksTest, ThePickersStandSideBySideOnAWideCardAndAcrossItBelow680) {
    AppWindow window(1280, 1000);
    window.signInAs(portal.parent);
    ASSERT_EQ(window.open(at()), QStringLiteral("/portal"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("74.0")));

    const auto pickers = [&] {
        return std::pair{dropDownLabelled(window.page(), QStringLiteral("Learner")),
                         dropDownLabelled(window.page(), QStringLiteral("Term"))};
    };
    auto [learner, term] = pickers();
    ASSERT_TRUE(learner && term);
    EXPECT_EQ(learner->width(), 240);
    EXPECT_EQ(term->width(), 240);
    EXPECT_EQ(term->mapTo(window.page(), QPoint()).y(),
              learner->mapTo(window.page(), QPoint()).y());

    // 640 wide, the card is below 680: the pickers stand one under the other, each as wide as
    // the card's content, under the photo.
    window.resize(640, 1000);
    ASSERT_TRUE(waitUntil([&] {
        std::tie(learner, term) = pickers();
        return term->mapTo(window.page(), QPoint()).y() >
               learner->mapTo(window.page(), QPoint()).y();
    }));
    EXPECT_GT(learner->width(), 500);
    EXPECT_EQ(term->width(), learner->width());
    EXPECT_TRUE(cutAtRightEdge(window.page()).isEmpty())
        << cutAtRightEdge(window.page()).join(", ").toStdString();
}

TEST_F(PortalLooksTest, ALoadWithNothingToShowOffersTryAgainAndSignOut) {
    portal.unlink(portal.ama);
    portal.unlink(portal.kofi);
    AppWindow window(1280, 900);
    window.signInAs(portal.parent);
    ASSERT_EQ(window.open(at()), QStringLiteral("/portal"));
    const QString unlinked =
        QStringLiteral("Your account is active, but no learner has been linked "
                       "yet. Contact the school administrator.");
    ASSERT_TRUE(drawsSoon(window.page(), unlinked));
    QStringList drawn = drawnTexts(window.page());
    EXPECT_TRUE(drawn.contains(QStringLiteral("Try again")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("Sign out")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("Retry")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("School announcements")));

    portal.link(portal.ama);
    ASSERT_TRUE(press(window.page(), QStringLiteral("Try again")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("74.0")));
    EXPECT_FALSE(showsText(window.page(), unlinked));

    // With figures on screen a failed reload keeps them and says why in a line above them.
    portal.unlink(portal.ama);
    QToolButton* refresh = toolButtonOnLine(
        window.page(), QStringLiteral("Parent & Learner Portal"), QStringLiteral("Refresh (F5)"));
    ASSERT_TRUE(refresh);
    clickWidget(refresh);
    ASSERT_TRUE(drawsSoon(window.page(), unlinked));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("74.0")));
    EXPECT_FALSE(showsText(window.page(), QStringLiteral("Try again")));

    QToolButton* signOut = toolButtonOnLine(
        window.page(), QStringLiteral("Parent & Learner Portal"), QStringLiteral("Sign out"));
    ASSERT_TRUE(signOut);
    clickWidget(signOut);
    ASSERT_TRUE(waitUntil([&] { return window.currentPath() == QStringLiteral("/portal-login"); }));
}

// Asked for a password e-mail, the sign-in card shows the sent view alone: the envelope centred
// over its heading, the sentence and the button close under it, no room kept for the form.
TEST_F(PortalLooksTest, TheSentViewStandsCentredWithoutTheFormsRoom) {
    AppWindow window(1366, 900);
    ASSERT_EQ(window.open(QStringLiteral("/portal-login?school=") + portal.school.code),
              QStringLiteral("/portal-login"));
    typeInto(window.page(), QStringLiteral("Registered email address"), portal.parent.email);
    ASSERT_TRUE(press(window.page(), QStringLiteral("Set or reset my password")));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Check your email")));
    QWidget* heading = findWidgetByText(window.page(), QStringLiteral("Check your email"));
    QWidget* back = findWidgetByText(window.page(), QStringLiteral("Back to sign in"));
    ASSERT_TRUE(back);
    const auto place = [&](QWidget* widget) {
        return QRect(widget->mapTo(window.page(), QPoint()), widget->size());
    };
    QLabel* envelope = nullptr;
    for (QLabel* label : heading->parentWidget()->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            envelope = label;
    ASSERT_TRUE(envelope);
    EXPECT_NEAR(place(envelope).center().x(), place(heading).center().x(), 2);
    EXPECT_LT(place(envelope).bottom(), place(heading).top());
    // No room of the form's kept in the view: every text is as high as it needs, no higher.
    QWidget* view = back->parentWidget();
    for (QLabel* label : view->findChildren<QLabel*>()) {
        const int needs = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                     : label->sizeHint().height();
        EXPECT_LE(label->height(), needs + 2) << label->text().toStdString();
    }
    EXPECT_LE(view->height(), view->sizeHint().height() + 2);
}

} // namespace
} // namespace velmora::test
