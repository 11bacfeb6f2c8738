// The report style panel offscreen against the local backend: what it shows of the stored style,
// the sample card in the style being edited, and the save with its refusal for teachers.
#include "app/features/settings/report_style_settings.h"
#include "app/widgets/snack_bar.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the style panel through its visible texts and compares what it draws with the preferences
// JSON read straight from the database. Each test creates its own school, signs in, builds a panel
// and opens its section before touching a control. The administrator's test seeds preferences
// first, then checks palette, tick boxes and preview pixels, saves, and builds a second panel to
// read the result back. The teacher's test changes one box and checks that the refused save leaves
// the stored preferences empty.
const QString section = QStringLiteral("Report-card colours and fields");
// Label of the palette choice. It is absent while the section is closed, so the tests also wait
// for it as the sign that the section has opened.
const QString palette = QStringLiteral("Colour palette");

// Replaces the whole preferences value, with no merging, so keys left out of json are gone
// afterwards. The text must be valid JSON or the jsonb cast fails.
void storePreferences(const TestSchool& school, const QString& json) {
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.schools SET report_preferences = $2::jsonb "
                       "WHERE id = $1::uuid RETURNING id"),
        {school.id, json});
}

QJsonObject storedPreferences(const TestSchool& school) {
    const QString text =
        TestBackend::get()
            .sql(QStringLiteral("SELECT report_preferences::text AS p FROM public.schools "
                                "WHERE id = $1::uuid"),
                 {school.id})
            .first()
            .toObject()
            .value(QStringLiteral("p"))
            .toString();
    // A NULL column arrives as empty text, which does not parse and so gives an empty object, the
    // same result as a stored {}.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The boxes in the order drawn, each with "+" when ticked and "-" when not.
QStringList ticks(QWidget* root) {
    QStringList shown;
    const QStringList labels{"Attendance", "Conduct", "Attitude",
                             "Interest",   "Arrears", "Promoted to"};
    for (const QString& label : labels) {
        // A label that is missing, or that belongs to something other than a check box, gives a
        // null box and is listed with "?". The comparison then fails with a readable list instead
        // of crashing.
        const auto* box = qobject_cast<QCheckBox*>(findWidgetByText(root, label));
        shown.append(box ? label + (box->isChecked() ? QStringLiteral("+") : QStringLiteral("-"))
                         : label + QStringLiteral("?"));
    }
    return shown;
}

// How many pixels of the picture have exactly this colour.
int pixelsOf(const QImage& picture, QRgb colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

// The sample card the preview dialog draws.
QImage previewPicture(QWidget* root) {
    QWidget* dialog = shownDialog(root);
    if (!dialog)
        return {};
    // Takes the first label that holds a pixmap. Without a dialog or such a label the result is a
    // null image.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            return label->pixmap().toImage();
    }
    return {};
}

// Hosts the panel in a shown window of fixed starting size. The layout gives the panel to host as
// its parent, so host deletes it and the raw pointer must not be deleted or outlive this struct.
struct Panel {
    QWidget host;
    app::ReportStyleSettings* panel;

    Panel() {
        host.resize(900, 760);
        auto* layout = new QVBoxLayout(&host);
        panel = new app::ReportStyleSettings;
        layout->addWidget(panel);
        layout->addStretch(1);
        host.show();
    }
};

TEST(ReportStyleSettings, ShowsPreviewsAndSavesTheEditedStyle) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    // The lower-case "burgundy" matches no option, so the panel falls back to "Classic blue". Only
    // show_arrears is stored, and the boxes without a key come up ticked.
    storePreferences(hill.school, QStringLiteral(R"({"palette": "burgundy", "show_arrears": false,
                                        "footer_note": "kept as it is"})"));
    AppWindow window;
    window.signInAs(hill.school.admin);
    Panel shown;
    QWidget* root = &shown.host;

    EXPECT_FALSE(showsText(root, palette)) << "the section starts closed";
    ASSERT_TRUE(clickText(root, section));
    ASSERT_TRUE(showsSoon(root, palette));
    EXPECT_EQ(optionsOf(root, palette),
              QStringList(
                  {"Classic blue", "Blue and gold", "Forest green", "Burgundy", "Black and grey"}));
    EXPECT_TRUE(showsText(root, QStringLiteral("Classic blue")))
        << "a name in other letter case is no palette";
    EXPECT_EQ(ticks(root), QStringList({"Attendance+", "Conduct+", "Attitude+", "Interest+",
                                        "Arrears-", "Promoted to+"}));

    // The sample follows the edits before anything is saved.
    ASSERT_TRUE(press(root, QStringLiteral("Preview")));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Sample preview — current report layout")));
    const QImage classic = previewPicture(root);
    ASSERT_FALSE(classic.isNull());
    // The two colours tell the palettes apart: the first must appear only in the classic sample,
    // the second only in the burgundy one.
    EXPECT_GT(pixelsOf(classic, 0x0A2D63), 0);
    EXPECT_EQ(pixelsOf(classic, 0x701A35), 0);
    ASSERT_TRUE(press(shownDialog(root), QStringLiteral("Close")));
    ASSERT_TRUE(waitUntil([&] { return !showsText(root, QStringLiteral("Sample preview")); }));

    ASSERT_TRUE(chooseOption(root, palette, QStringLiteral("Burgundy")));
    ASSERT_TRUE(clickText(root, QStringLiteral("Conduct")));
    ASSERT_TRUE(clickText(root, QStringLiteral("Arrears")));
    // The press is retried until it succeeds, as the button may not take it straight after the
    // edits.
    ASSERT_TRUE(waitUntil([&] { return press(root, QStringLiteral("Preview")); }));
    ASSERT_TRUE(showsSoon(root, QStringLiteral("Sample preview — current report layout")));
    const QImage burgundy = previewPicture(root);
    EXPECT_GT(pixelsOf(burgundy, 0x701A35), 0);
    EXPECT_EQ(pixelsOf(burgundy, 0x0A2D63), 0);
    ASSERT_TRUE(press(shownDialog(root), QStringLiteral("Close")));
    ASSERT_TRUE(waitUntil([&] { return !showsText(root, QStringLiteral("Sample preview")); }));
    // The seeded lower-case spelling is still there, while a save would have written "Burgundy",
    // so neither the edits nor the preview stored anything.
    EXPECT_EQ(storedPreferences(hill.school).value(QStringLiteral("palette")),
              QJsonValue("burgundy"));

    ASSERT_TRUE(press(root, QStringLiteral("Save report style")));
    ASSERT_TRUE(
        showsSoon(root, QStringLiteral("Report styling saved for school and parent PDFs.")));
    // The whole object is compared: show_arrears flips from false to true, show_conduct is added
    // as false, the untouched boxes gain no keys, and footer_note, which the panel did not edit,
    // survives.
    EXPECT_EQ(storedPreferences(hill.school), QJsonObject({{"palette", "Burgundy"},
                                                           {"show_conduct", false},
                                                           {"show_arrears", true},
                                                           {"footer_note", "kept as it is"}}));

    // Opened again, the panel shows what was saved.
    Panel again;
    // The first panel is still alive, so every lookup here starts from the second panel's own
    // host.
    ASSERT_TRUE(clickText(&again.host, section));
    ASSERT_TRUE(showsSoon(&again.host, palette));
    EXPECT_TRUE(showsText(&again.host, QStringLiteral("Burgundy")));
    EXPECT_EQ(ticks(&again.host), QStringList({"Attendance+", "Conduct-", "Attitude+", "Interest+",
                                               "Arrears+", "Promoted to+"}));
}

TEST(ReportStyleSettings, ATeachersSaveIsRefusedAndTheEditsStay) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    AppWindow window;
    window.signInAs(hill.teacher);
    Panel shown;
    QWidget* root = &shown.host;
    ASSERT_TRUE(clickText(root, section));
    ASSERT_TRUE(showsSoon(root, palette));
    // Nothing was stored for this school, so all six boxes start ticked.
    EXPECT_EQ(ticks(root), QStringList({"Attendance+", "Conduct+", "Attitude+", "Interest+",
                                        "Arrears+", "Promoted to+"}));
    ASSERT_TRUE(clickText(root, QStringLiteral("Interest")));
    ASSERT_TRUE(press(root, QStringLiteral("Save report style")));
    ASSERT_TRUE(showsSoon(
        root, QStringLiteral("Report styling can only be changed by a school administrator.")));
    EXPECT_EQ(ticks(root), QStringList({"Attendance+", "Conduct+", "Attitude+", "Interest-",
                                        "Arrears+", "Promoted to+"}));
    EXPECT_TRUE(storedPreferences(hill.school).isEmpty());
}

} // namespace
} // namespace velmora::test
