// The class teacher's learner page offscreen against the local backend: import a class from a
// spreadsheet (and a file with one bad row), edit a learner with a photo, retry a photo that
// failed, write report comments until the administrator publishes the report, and export the
// class list; a window closed over a half-typed learner asks first.
#include "app/widgets/import_file.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/xlsx_reader.h"
#include "platform/host/plugin_registry.h"
#include "platform/ui/file_dialogs.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/picked_photo.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {
namespace {

// The save dialog of a user who keeps every file it is offered.
class KeepFiles : public documents::DocumentPresenter {
public:
    // Name and bytes of each file handed to save, in order. A test waits for the first entry and
    // then opens its bytes as a workbook.
    QList<std::pair<QString, QByteArray>> saved;

    // Answers true without any dialog, so to the caller the file counts as kept.
    QCoro::Task<bool> save(QByteArray bytes, QString name, QWidget*) override {
        saved.append({name, bytes});
        co_return true;
    }
    QCoro::Task<bool> print(documents::PdfDocument, QString, QWidget*) override { co_return false; }
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
};

// The first column of the first row as text, or an empty string when no row comes back. Ask for
// one column only: QJsonObject orders its keys by name, not by the query. The inserts end in
// RETURNING id so that they yield a row to read, and a count arrives as text such as "31".
QString sqlValue(const QString& query, const QStringList& values) {
    const QJsonArray rows = TestBackend::get().sql(query, values);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().begin().value().toVariant().toString();
}

class ClassLearnersPageTest : public ::testing::Test {
protected:
    // Builds the state the tests start from: a current year with three terms, one class, and Kofi
    // as its only enrolled learner. It runs after the fixture's members are constructed, so the
    // school and the teacher already exist.
    void SetUp() override {
        year = hill.school.addYear("2026/2027");
        TestBackend::get().sql("UPDATE public.academic_years SET is_current = true WHERE id = "
                               "$1::uuid RETURNING id",
                               {year});
        gold = hill.school.addClass("B5 Gold", 5);
        for (const auto& [name, start] :
             {std::pair{"Term 1", "2026-09-01"}, std::pair{"Term 2", "2027-01-05"},
              std::pair{"Term 3", "2027-04-20"}})
            sqlValue("INSERT INTO public.terms (academic_year_id, name, start_date) VALUES "
                     "($1::uuid, $2, $3::date) RETURNING id",
                     {year, name, start});
        kofi = sqlValue("INSERT INTO public.students (school_id, full_name, student_code, gender) "
                        "VALUES ($1::uuid, 'Kofi Asante', 'HV-000', 'Male') RETURNING id",
                        {hill.school.id});
        // This row is what puts Kofi in the class, so the enrolment count starts at 1 before any
        // import.
        sqlValue("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                 "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id",
                 {hill.school.id, kofi, gold, year});
        // The page's import dialog now takes its answer from the fixture's scripted one. The
        // pointer is shared beyond this fixture, which is why TearDown clears it.
        app::setImportFileDialogs(&files);
    }
    // Runs before the members are destroyed, so the import code is not left pointing at a dead
    // dialog object.
    void TearDown() override { app::setImportFileDialogs(nullptr); }

    // Opens the page as the class teacher; through network when one is given.
    void openAs(bool mayRegister, const ForwardingProxy* network = nullptr) {
        window = std::make_unique<AppWindow>(1280, 860, network ? network->url() : QUrl());
        // The assignment is written before the sign-in, so the page finds the class and the
        // registration right when it first loads. The flag travels as the text "true" or "false"
        // and is cast in the query.
        sqlValue("INSERT INTO public.class_teacher_assignments (school_id, class_id, "
                 "academic_year_id, teacher_user_id, can_register_learners) VALUES ($1::uuid, "
                 "$2::uuid, $3::uuid, $4::uuid, $5::boolean) RETURNING id",
                 {hill.school.id, gold, year, teacher.userId, mayRegister ? "true" : "false"});
        window->signInAs(teacher);
        ASSERT_EQ(window->open("/class-learners"), "/class-learners");
        ASSERT_TRUE(showsSoon(window->page(), "Kofi Asante"));
    }

    // Counts the rows in the database rather than the lines on screen, which may be scrolled out
    // of view. The result is text, so compare it with "1", not 1.
    QString enrolled() {
        return sqlValue("SELECT count(*) FROM public.student_enrolments WHERE class_id = $1::uuid",
                        {gold});
    }

    // Picks the entry from the learner's menu once the list is idle again.
    bool fromMenu(const QString& learner, const QString& entry) {
        QToolButton* menu = nullptr;
        waitUntil([&] {
            // The button is looked up again on every try, so a list that is rebuilt while waiting
            // cannot leave an old button in hand.
            menu =
                toolButtonOnLine(window->page(), learner, QStringLiteral("Actions for ") + learner);
            return menu && menu->isEnabled();
        });
        return chooseFromMenu(menu, entry);
    }

    // Finds a comment box by its accessible name. The search starts at the window because the
    // comments open in a dialog outside the page, and hidden boxes are skipped. Returns null when
    // none is showing, so assert on it before the first use.
    QPlainTextEdit* commentField(const QString& label) {
        for (QPlainTextEdit* edit : root()->findChildren<QPlainTextEdit*>()) {
            if (edit->accessibleName() == label && edit->isVisible())
                return edit;
        }
        return nullptr;
    }

    // The import of a file chosen in the open dialog, confirmed in its preview.
    void importFile(const QString& name, const QByteArray& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before the page reads the path.
        file.close();
        // The scripted dialog answers during the press below, so its answer has to be ready first.
        files.answers = {path};
        ASSERT_TRUE(press(window->page(), "Import CSV / Excel"));
        ASSERT_TRUE(showsSoon(root(), "Confirm import"));
        // Returns once the import is confirmed, not once it is finished: the caller waits for the
        // message or the learner that shows the outcome.
        ASSERT_TRUE(press(root(), "Confirm import"));
    }

    QWidget* root() { return &window->window; }

    // Declared before teacher, whose initialiser adds the account to this school; members are
    // initialised in the order they are declared.
    SchoolWithStaff hill = SchoolWithStaff::create("Hill View Basic School");
    StaffAccount teacher = hill.school.addStaff("class_teacher", "Ama Mensah");
    QString year;
    QString gold;
    QString kofi;
    std::unique_ptr<AppWindow> window;
    ScriptedPhotoSource photos;
    ui::ScriptedFileDialogs files;
    QTemporaryDir folder;
};

TEST_F(ClassLearnersPageTest, ClassTeacherImportsEditsCommentsAndExports) {
    openAs(true);
    EXPECT_TRUE(showsText(window->page(), "HV-000 • Male"));
    EXPECT_EQ(dropDownLabelled(window->page(), "Class")->currentText(), "B5 Gold — 2026/2027");

    // A file with one bad row imports nothing and names the row.
    importFile("bad.csv", "student_code,full_name,gender\nHV-100,Yaw Darko,Male\n"
                          "HV-101,Esi Mensah,X\n");
    // Rows are numbered as in the file, with the header as row 1: Yaw Darko is row 2 and Esi
    // Mensah, whose gender is X, is row 3.
    ASSERT_TRUE(showsSoon(window->page(), "Import row 3: Choose Male or Female."));
    // Still only Kofi: the valid row for Yaw Darko was not imported either.
    EXPECT_EQ(enrolled(), "1");

    // The headings are worded differently from the first file's student_code and full_name, and
    // two optional columns are added, so both spellings are exercised.
    QByteArray csv = "Student Code,Full Name,Gender,Date of birth,Guardian phone\n";
    // Row 1 reads HV-1, Learner 01, Female, 2015-03-02, 0244000001. Odd numbers are girls, which
    // gives the 15 the export expects later. The day is 1 + i % 28, so it stays within 1 to 28: i
    // = 27 gives 28 and i = 28 gives 01.
    for (int i = 1; i <= 30; ++i)
        csv += QStringLiteral("HV-%1,Learner %2,%3,2015-03-%4,024400%5\n")
                   .arg(i)
                   .arg(i, 2, 10, QChar('0'))
                   .arg(i % 2 ? "Female" : "Male")
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .arg(i, 4, 10, QChar('0'))
                   .toUtf8();
    importFile("class.csv", csv);
    // The class runs longer than the window: its last learner is found by scrolling to it.
    ASSERT_TRUE(waitUntil([&] { return scrollUntilInView(window->page(), "Learner 30"); }));
    // Kofi plus the 30 imported learners.
    EXPECT_EQ(enrolled(), "31");
    // A successful import also clears the error left by the bad file.
    EXPECT_FALSE(showsText(window->page(), "Import row 3"));

    // Edit Kofi with a photo.
    ASSERT_TRUE(fromMenu("Kofi Asante", "Edit details and photo"));
    ASSERT_TRUE(showsSoon(root(), "Edit class learner"));
    photos.picker.answers = {pngPhoto()};
    ASSERT_TRUE(press(root(), "Choose photo"));
    // February has no 30th, so the save is refused and the editor stays open with its photo still
    // chosen. The corrected date below then goes through in the same editor.
    typeInto(root(), "Date of birth (YYYY-MM-DD)", "2015-02-30");
    ASSERT_TRUE(press(root(), "Save learner"));
    ASSERT_TRUE(showsSoon(root(), "Enter a valid past date as YYYY-MM-DD."));
    typeInto(root(), "Date of birth (YYYY-MM-DD)", "2015-02-28");
    // The spaces around the number are deliberate: the stored value is checked without them.
    typeInto(root(), "Parent / guardian phone", " 0244123456 ");
    ASSERT_TRUE(press(root(), "Save learner"));
    // The editor closes when the save is done, so the row is read only after that.
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), "Edit class learner"); }));
    const QJsonObject saved =
        TestBackend::get()
            .sql("SELECT photo_url, guardian_phone, date_of_birth::text AS born FROM "
                 "public.students WHERE id = $1::uuid",
                 {kofi})
            .first()
            .toObject();
    // The stored path starts with the school's id and then the learner's id; the rest of it is
    // left unchecked.
    EXPECT_TRUE(saved["photo_url"].toString().startsWith(hill.school.id + "/" + kofi + "/"));
    EXPECT_EQ(saved["guardian_phone"].toString(), "0244123456");
    EXPECT_EQ(saved["born"].toString(), "2015-02-28");

    // Comments for the latest term, then locked once the administrator publishes.
    ASSERT_TRUE(fromMenu("Kofi Asante", "Report comments"));
    ASSERT_TRUE(showsSoon(root(), "Choose report term"));
    // Term 3 has the latest start date of the three, 2027-04-20, and is selected without a choice
    // being made.
    EXPECT_EQ(dropDownLabelled(root(), "Term")->currentText(), "Term 3");
    ASSERT_TRUE(press(root(), "Continue"));
    ASSERT_TRUE(showsSoon(root(), "Report comments — Kofi Asante"));
    ASSERT_TRUE(commentField("Conduct"));
    commentField("Conduct")->setPlainText("  Respectful and calm ");
    // 1200 characters set from code are cut to 1000, so the limit holds for text that arrives in
    // one piece as well as for typing.
    commentField("Class teacher remarks")->setPlainText(QString(1200, QChar('r')));
    EXPECT_EQ(commentField("Class teacher remarks")->toPlainText().size(), 1000);
    EXPECT_TRUE(showsText(root(), "1000/1000"));
    ASSERT_TRUE(press(root(), "Save comments"));
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), "Report comments — Kofi Asante"); }));
    EXPECT_EQ(
        sqlValue("SELECT conduct FROM public.learner_reports WHERE student_id = $1::uuid", {kofi}),
        "Respectful and calm");

    // Publishes straight in the database, behind the page's back. The lock must therefore come
    // from what is loaded when the comments are opened again, not from what the page remembers.
    TestBackend::get().sql("UPDATE public.learner_reports SET published_at = now() WHERE "
                           "student_id = $1::uuid RETURNING id",
                           {kofi});
    ASSERT_TRUE(fromMenu("Kofi Asante", "Report comments"));
    ASSERT_TRUE(showsSoon(root(), "Choose report term"));
    ASSERT_TRUE(press(root(), "Continue"));
    ASSERT_TRUE(showsSoon(root(), "This published report is locked. Your school admin must "
                                  "reopen it before changes."));
    // A locked report can still be read: the boxes remain visible but disabled, and the save
    // button is gone.
    EXPECT_FALSE(buttonShowing(root(), "Save comments"));
    EXPECT_FALSE(commentField("Conduct")->isEnabled());
    ASSERT_TRUE(press(root(), "Close"));

    // Export the girls as a workbook, one name corrected for this export only.
    KeepFiles keeper;
    // Registered before the export starts, so the finished file goes to keeper instead of a real
    // save dialog.
    platform::PluginRegistry::instance().registerPlugin(
        QString::fromLatin1(platform::plugin_names::printing), &keeper);
    ASSERT_TRUE(
        waitUntil([&] { return press(window->page(), "Export class list (Excel / PDF)"); }));
    ASSERT_TRUE(showsSoon(root(), "File format"));
    ASSERT_TRUE(chooseOption(root(), "Learners", "Girls"));
    ASSERT_TRUE(press(root(), "Preview"));
    // The 15 odd-numbered learners, 1 to 29. Kofi is a boy and is left out.
    ASSERT_TRUE(showsSoon(root(), "15 learners. Review names before exporting."));
    EXPECT_TRUE(showsText(root(), "Hill View Basic School / B5 Gold / 2026/2027"));
    // Surname first moves "01" to the front of "Learner 01".
    ASSERT_TRUE(clickNear(root(), "01 Learner", "Edit name"));
    ASSERT_TRUE(showsSoon(root(), "Recorded name: Learner 01"));
    typeInto(root(), "Display name", "  Learner-Owusu Ama ");
    ASSERT_TRUE(press(root(), "Apply"));
    ASSERT_TRUE(drawsSoon(root(), "Learner-Owusu Ama"));
    ASSERT_TRUE(press(root(), "Export"));
    ASSERT_TRUE(waitUntil([&] { return keeper.saved.size() == 1; }));
    // The file has been delivered by now, so the registration ends while keeper, a local object,
    // is still alive.
    platform::PluginRegistry::instance().unregisterPlugin(
        QString::fromLatin1(platform::plugin_names::printing));
    EXPECT_EQ(keeper.saved[0].first, "Velmora_B5_Gold_Learners.xlsx");
    const QList<documents::XlsxSheet> book =
        documents::XlsxReader::read(keeper.saved[0].second, {20971520});
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book[0].cell(3, 0).value.toString(), "Learners: 15 learners");
    EXPECT_EQ(book[0].cell(2, 0).value.toString(), "Class teacher: Ama Mensah");
    QStringList names;
    // Rows and columns count from 0. The lines above row 6 include the teacher in row 2 and the
    // number of learners in row 3; the names stand in column 2.
    for (int row = 6; row < book[0].rowCount(); ++row)
        names.append(book[0].cell(row, 2).value.toString());
    EXPECT_TRUE(names.contains("Learner-Owusu Ama"));
    EXPECT_FALSE(names.contains("Kofi Asante"));
    // HV-1 is the learner renamed in the preview. The record keeps its own name, since the
    // correction belongs to the export alone.
    EXPECT_EQ(sqlValue("SELECT full_name FROM public.students WHERE school_id = $1::uuid AND "
                       "student_code = 'HV-1'",
                       {hill.school.id}),
              "Learner 01");
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), "File format"); }));
    // The page is free again once the dialog closes.
    EXPECT_TRUE(waitUntil([&] {
        const QPushButton* add = buttonShowing(window->page(), "Register learner");
        return add && add->isEnabled();
    }));
}

// A window closed over a half-typed learner asks first: "Keep editing" keeps the window and the
// name. Over an editor nothing was typed in (the focus on its field is no work) it closes at once.
TEST_F(ClassLearnersPageTest, ClosingTheWindowOverAHalfTypedLearnerAsksFirst) {
    openAs(true);
    ASSERT_TRUE(waitUntil([&] { return press(window->page(), "Register learner"); }));
    // A QPointer turns null if the dialog is deleted, so the later checks can tell a closed editor
    // from a live one.
    QPointer<QWidget> editor = shownDialog(root());
    ASSERT_TRUE(editor);
    typeInto(editor, "Full name (surname first) *", "Boateng Ye");
    // close() returns false because the window refuses to close and puts up its question instead.
    EXPECT_FALSE(root()->close());
    ASSERT_TRUE(showsSoon(root(), "Close Velmora?")) << "the window closed without asking";
    // Pressed in the dialog now on top, the question, because the editor is still open as well.
    ASSERT_TRUE(press(shownDialog(root()), "Keep editing"));
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), "Close Velmora?"); }));
    EXPECT_TRUE(root()->isVisible());
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(fieldLabelled(editor, "Full name (surname first) *")->text(), "Boateng Ye");

    ASSERT_TRUE(press(editor, "Close"));
    ASSERT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
    // A fresh editor with nothing typed: the state in which closing must not ask.
    ASSERT_TRUE(waitUntil([&] { return press(window->page(), "Register learner"); }));
    editor = shownDialog(root());
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(root()->close()) << "nothing typed, yet it asks";
    EXPECT_FALSE(root()->isVisible());
    // Neither closing the editor nor closing the window stored the half-typed learner.
    EXPECT_EQ(sqlValue("SELECT count(*) FROM public.students WHERE full_name = 'Boateng Ye'", {}),
              "0");
}

// A photo that fails after the details were saved: the editor says the learner is saved and a
// second "Save learner" finishes the photo on the same learner, never registering another, and
// never uploading again a file that was already stored.
TEST_F(ClassLearnersPageTest, APhotoThatFailsIsRetriedOnTheSameLearner) {
    ForwardingProxy network;
    openAs(true, &network);
    // Counts every photo upload the proxy has seen since the test began, so each round compares
    // against the number it started with.
    const auto photoUploads = [&] {
        int uploads = 0;
        for (const RecordedRequest& request : network.requests())
            uploads += request.method == "POST" && request.target.contains("/storage/v1/object/");
        return uploads;
    };
    const QString saved = "Learner details saved. You can retry the photo without creating "
                          "another learner.";
    // In the first case no answer to the upload arrives, so the retry has to send the file again:
    // 2 uploads. In the second the upload was answered and only the step that sets the photo is
    // lost, so the retry repeats that step alone: 1 upload.
    const struct {
        const char* step;
        const char* name;
        QByteArray lost; // the request whose answer the network loses, once
        int uploads;     // uploads made by the save and its retry together
    } cases[] = {
        {"the upload fails", "Yaw Darko", "/storage/v1/object/", 2},
        {"the photo procedure fails", "Esi Darko", "/rest/v1/rpc/velmora_set_class_learner_photo",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const QString name = QString::fromLatin1(c.name);
        const int uploadsBefore = photoUploads();
        ASSERT_TRUE(waitUntil([&] { return press(window->page(), "Register learner"); }));
        ASSERT_TRUE(showsSoon(root(), "Save learner"));
        const QPointer<QWidget> editor = shownDialog(root());
        ASSERT_TRUE(editor);
        typeInto(root(), "Full name (surname first) *", name);
        ASSERT_TRUE(choose(root(), "Gender", "Male"));
        photos.picker.answers = {pngPhoto()};
        ASSERT_TRUE(press(root(), "Choose photo"));
        // The rule outlives this round (the page keeps sending after it): it owns what it reads.
        network.loseAnswers([lost = c.lost, lostOnce = std::make_shared<bool>(false)](
                                const RecordedRequest& request) {
            // Only the first matching request loses its answer; the flag then stays true and the
            // retry gets through. The flag sits behind a shared pointer because the lambda cannot
            // change its own captures, and copies of it must share one state.
            const bool lose = !*lostOnce && request.target.contains(lost);
            *lostOnce = *lostOnce || lose;
            return lose;
        });
        ASSERT_TRUE(press(root(), "Save learner"));
        ASSERT_TRUE(showsSoon(root(), saved));
        // Tried until it succeeds, as the button may still be busy with the save that just failed.
        ASSERT_TRUE(waitUntil([&] { return press(root(), "Save learner"); }));
        ASSERT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
        // Looked up by name, so a retry that registered the learner a second time would show up as
        // a second row.
        const QJsonArray rows = TestBackend::get().sql(
            "SELECT photo_url FROM public.students WHERE school_id = $1::uuid AND full_name = $2",
            {hill.school.id, name});
        ASSERT_EQ(rows.size(), 1) << "one learner, registered once";
        EXPECT_FALSE(rows.first().toObject().value("photo_url").toString().isEmpty());
        EXPECT_EQ(photoUploads() - uploadsBefore, c.uploads);
    }
}

TEST_F(ClassLearnersPageTest, WithoutLearnerManagementOnlyCommentsExportAndAttendanceRemain) {
    openAs(false);
    EXPECT_TRUE(showsText(window->page(), "Your school admin can enable learner registration and "
                                          "profile editing for this class in the current "
                                          "academic year."));
    EXPECT_FALSE(buttonShowing(window->page(), "Register learner"));
    EXPECT_FALSE(buttonShowing(window->page(), "Import CSV / Excel"));
    // Kofi is still listed, but the entry for editing him cannot be chosen.
    EXPECT_FALSE(fromMenu("Kofi Asante", "Edit details and photo"));
    EXPECT_TRUE(buttonShowing(window->page(), "Export class list (Excel / PDF)"));
    ASSERT_TRUE(press(window->page(), "Record class attendance"));
    EXPECT_TRUE(waitUntil([&] { return window->currentPath() == "/attendance"; }));
}

} // namespace
} // namespace velmora::test
