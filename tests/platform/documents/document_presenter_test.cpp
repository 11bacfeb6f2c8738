/*
 * Drives the presenter's save, print and preview through the Qt dialogs they open, then looks at
 * what reached the disk. A dialog test queues a zero-delay timer before it starts the task; the
 * timer fires once the event loop runs with the dialog up, finds the visible dialog by its type,
 * reads or fills it and closes it, and runTask then hands back the task's result. That order
 * matters, since runTask returns only when the dialog has been answered. The image test stands
 * apart and fetches from local servers with canned replies.
 */
#include "app/core/elections/election_document.h"
#include "app/core/exams/exam_paper_pdf_service.h"
#include "app/core/exams/exam_schedule_pdf.h"
#include "app/core/exams/mock_report_pdf.h"
#include "app/core/fees/fee_document_pdf.h"
#include "app/core/payroll/payslip_pdf.h"
#include "app/core/reports/report_card_pdf_service.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/remote_image.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace velmora::documents;
using velmora::test::FakeReply;
using velmora::test::LocalHttpServer;
using velmora::test::RecordedRequest;
using velmora::test::runTask;

namespace {

// Searches the application's top-level windows for a visible one of the given type. Hidden dialogs
// are passed over, so one that was closed but not yet destroyed is not taken for the open one.
// Gives null when none is showing.
template <typename Dialog> Dialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Answers the print dialog that is about to open by printing to the PDF file target, as a user
// does: the printer "Print to File (PDF)" and the file's name typed in.
void printToFileOnceShown(const QString& target) {
    // The target is captured by value because the timer fires after this function has returned.
    // The lambda returns nothing, which the ASSERT_ macros need.
    QTimer::singleShot(0, [target] {
        auto* dialog = shownDialog<QPrintDialog>();
        ASSERT_NE(dialog, nullptr);
        // The widgets are found by the object names they carry inside Qt's own print dialog. These
        // are not public API, so a null here can simply mean that Qt's dialog is laid out
        // differently.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        // findText gives -1 when no printer entry contains "PDF", hence the check before the index
        // is used.
        const int toFile = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
        ASSERT_GE(toFile, 0);
        printers->setCurrentIndex(toFile);
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(file, nullptr);
        file->setText(target);
        dialog->accept();
    });
}

// Breaks are added after pages 1 and 2 only. One after page 3 could add an empty fourth page and
// upset the page counts the tests compare with.
PdfDocument threePages() {
    PdfDocument document;
    for (int page = 1; page <= 3; ++page) {
        document.addText(QStringLiteral("Page body %1").arg(page));
        if (page < 3)
            document.addPageBreak();
    }
    return document;
}

// The local server answering every request with one reply; a silent one never answers.
class CannedHttpServer : public LocalHttpServer {
public:
    // The handler keeps its own copy of the reply, because the argument is a temporary at the call
    // sites and requests arrive after the constructor has ended.
    explicit CannedHttpServer(const FakeReply& reply) {
        setHandler([reply](const RecordedRequest&) { return reply; });
    }
    // Hides the base class's url(path) with one fixed path. Which path is asked for makes no
    // difference, as the handler ignores the request.
    QUrl url() const { return LocalHttpServer::url(QStringLiteral("/logo")); }
};

FakeReply httpResponse(int status, const QByteArray& body) {
    return {status, body, {}};
}

// Encodes a real PNG in memory. Its size, 8 by 8, is what the fetch test expects to get back after
// decoding.
QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(DocumentPresenterTest, SavesThroughTheSaveDialogUnderTheSuggestedName) {
    QTemporaryDir folder;
    const QString target = folder.filePath("Class list.pdf");
    DialogDocumentPresenter presenter;
    // Capturing by reference works because the timer fires while runTask below still holds this
    // frame.
    QTimer::singleShot(0, [&] {
        auto* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF document (*.pdf)"});
        dialog->selectFile(target);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(runTask(presenter.save("%PDF-bytes", "Class list.pdf", nullptr)));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes are no real PDF, so this also shows that save writes what it is given without
    // looking into it.
    EXPECT_EQ(saved.readAll(), "%PDF-bytes");

    // A cancelled dialog is an ordinary outcome: the task ends with false and does not throw.
    QTimer::singleShot(0, [] { shownDialog<QFileDialog>()->reject(); });
    EXPECT_FALSE(runTask(presenter.save("other", "Receipt.pdf", nullptr)));
}

// A document whose title holds a "/" (a learner's name) is proposed under one file name: the save
// dialog offers it in the folder it opens in and saves it there, and the print dialog, which
// proposes the file a PDF is printed to by the job's name, is given that name. Every road of the
// presenter that prints does so.
TEST(DocumentPresenterTest, ATitleHoldingASlashIsProposedAsOneFileName) {
    const QString title = QStringLiteral("Fee Statement - Ama/Kofi Mensah");
    // Only the slash changes, to a hyphen. The spaces and the other hyphen stay as they are.
    const QString safe = QStringLiteral("Fee Statement - Ama-Kofi Mensah.pdf");
    QTemporaryDir folder;
    DialogDocumentPresenter presenter;
    QString offered;
    QTimer::singleShot(0, [&] {
        auto* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        // A missing name field is not asserted here: offered then stays empty and the comparison
        // below fails.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            offered = name->text();
        // Only the folder is changed, after the proposed name has been read, so the dialog saves
        // under the name it proposed itself. Left unchanged, the slash would have meant a file
        // "Kofi Mensah.pdf" in a folder "Fee Statement - Ama".
        dialog->setDirectory(folder.path());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(runTask(presenter.save("%PDF-bytes", title + QStringLiteral(".pdf"), nullptr)));
    EXPECT_EQ(offered, safe);
    EXPECT_TRUE(QFile::exists(folder.filePath(safe)));

    PdfDocument titled = threePages();
    titled.setTitle(title);
    // The first call passes an empty job name, so the proposal has to come from the document's own
    // title; the other two pass the title as the job name. None of them ends in .pdf, yet the
    // dialog has to propose the name with that ending. The painter of the last one may be empty
    // because the dialog is always cancelled.
    const std::function<QCoro::Task<bool>()> prints[] = {
        [&] { return presenter.print(titled, QString(), nullptr); },
        [&] {
            return presenter.printOnChosenFormat(
                title, [&](const QPageLayout&) { return titled; }, nullptr);
        },
        [&] {
            return presenter.printPages(
                title, title, [](QPagedPaintDevice&) {}, nullptr);
        },
    };
    for (const auto& print : prints) {
        QString proposed;
        QTimer::singleShot(0, [&] {
            auto* dialog = shownDialog<QPrintDialog>();
            ASSERT_NE(dialog, nullptr);
            // The name is read while the dialog is open, since the printer is reached through it.
            // Rejecting then ends the task with false and prints nothing.
            proposed = dialog->printer()->docName();
            dialog->reject();
        });
        EXPECT_FALSE(runTask(print()));
        EXPECT_EQ(proposed, safe);
    }
}

// The dialog starts in the Documents folder, or in the home folder when there is none, never in
// the program's working folder; a titled save names the dialog.
TEST(DocumentPresenterTest, TheSaveDialogStartsInDocumentsOrHomeAndTakesItsTitle) {
    QTemporaryDir home;
    // The old values are kept because the environment belongs to the whole process, and later
    // tests would otherwise look for their folders in a deleted directory.
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    // On Linux, Qt works out the Documents folder from the home folder and the user's XDG
    // configuration. Both are pointed into an empty directory, so the settings of the machine
    // running the test cannot decide the result.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    DialogDocumentPresenter presenter;
    // Opens a titled save, notes the folder and window title the dialog shows, cancels it and
    // returns the folder. The title is checked on each call, so the callers compare only folders.
    const auto startsIn = [&presenter](const QString& title) {
        QString folder;
        QString shownTitle;
        QTimer::singleShot(0, [&] {
            auto* dialog = shownDialog<QFileDialog>();
            ASSERT_NE(dialog, nullptr);
            folder = dialog->directory().absolutePath();
            shownTitle = dialog->windowTitle();
            dialog->reject();
        });
        EXPECT_FALSE(runTask(presenter.saveTitled("x", "Basic 7 class list.pdf", title, nullptr)));
        EXPECT_EQ(shownTitle, title);
        return folder;
    };
    // This has to run before the Documents folder is made below: the new home is still empty, so
    // the dialog falls back to the home folder itself.
    EXPECT_EQ(startsIn(QStringLiteral("Save class list")), QDir(home.path()).absolutePath());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(startsIn(QStringLiteral("Save report card")),
              QDir(home.filePath(QStringLiteral("Documents"))).absolutePath());
    qputenv("HOME", homeBefore);
    // qgetenv gives an empty array for a variable that was not set. Writing that back would leave
    // it set but empty, so it is removed instead.
    if (configBefore.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
}

// Printed to a PDF file, the file carries the document's own title, not the job's name (the file
// name the caller chose), and names Velmora as its author and creator. A document laid out on the
// chosen format does the same.
TEST(DocumentPresenterTest, APdfPrintedToAFileKeepsTheDocumentsTitle) {
    // Job name and title differ on purpose, so the Title field read back shows which of the two
    // went into the file.
    const QString jobName = QStringLiteral("Velmora-Payslip-Kofi_Asare.pdf");
    const QString title = QStringLiteral("Payslip - Kofi Asare");
    // Builds a new document on each call, so both ways of printing start from the same content.
    const auto titled = [&title] {
        PdfDocument document = threePages();
        document.setTitle(title);
        return document;
    };
    DialogDocumentPresenter presenter;
    const std::function<QCoro::Task<bool>()> prints[] = {
        [&] { return presenter.print(titled(), jobName, nullptr); },
        [&] {
            return presenter.printOnChosenFormat(
                jobName, [&](const QPageLayout&) { return titled(); }, nullptr);
        },
    };
    for (const auto& print : prints) {
        // Each way of printing gets a folder of its own, so the file read back cannot be the one
        // left by the way before.
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("chosen.pdf"));
        printToFileOnceShown(target);
        EXPECT_TRUE(runTask(print()));
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Title")), title);
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Author")),
                  QStringLiteral("Velmora"));
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Creator")),
                  QStringLiteral("Velmora"));
        // All three pages have to arrive; right information fields alone would not show that the
        // body was printed.
        EXPECT_EQ(velmora::test::pdfPageCount(target), 3);
    }
}

// Every document Velmora prints, printed to a PDF file from the print dialog, describes itself
// as the same document saved does: a titled one by its title with Velmora as author and
// creator, an untitled one by nothing.
TEST(DocumentPresenterTest, EveryPrintedDocumentSentToAPdfFileCarriesItsTitleAndAuthor) {
    using namespace velmora::app;
    const QString velmora = QStringLiteral("Velmora");
    // Mainly the names that go into the titles are filled in: "Ama" here becomes "Payment Receipt
    // - Ama" and "Fee Statement - Ama" in the table below.
    const QJsonObject learner{{QStringLiteral("student"),
                               QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Ama")}}}};
    const QJsonObject staff{
        {QStringLiteral("school_users"),
         QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Kofi Asare")}}}};
    // The nine minima fall to 0, so any percentage from 0 up reaches at least one of them; 64
    // misses 80 and 70 and reaches 60.
    const QJsonObject mockResults{
        {QStringLiteral("sitting"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Mock")},
                                                {QStringLiteral("grade_minima"),
                                                 QJsonArray{80, 70, 60, 55, 50, 45, 40, 35, 0}},
                                                {QStringLiteral("papers"), QJsonArray{}}}},
        {QStringLiteral("results"),
         QJsonArray{QJsonObject{{QStringLiteral("student_id"), QStringLiteral("1")},
                                {QStringLiteral("subject_name"), QStringLiteral("English")},
                                {QStringLiteral("percentage"), 64}}}}};
    const QJsonObject election{{QStringLiteral("title"), QStringLiteral("School Prefect")}};
    const QList<QJsonObject> codes{{{QStringLiteral("full_name"), QStringLiteral("Efua")},
                                    {QStringLiteral("voting_code"), QStringLiteral("K7Q2")}}};
    // One sheet with empty data and null images is enough here, as the case checks the file's
    // information and that at least one page comes out.
    const std::vector<reports::ReportCardSheet> cards{{QJsonObject{}, QImage(), QImage()}};

    DialogDocumentPresenter presenter;
    // Every document sent through here gets the same job name, which matches none of the titles. A
    // job name that slipped into the Title field would therefore show, above all for the untitled
    // documents, whose field has to stay empty.
    const auto printed = [&presenter](PdfDocument document) {
        return presenter.print(std::move(document), QStringLiteral("job.pdf"), nullptr);
    };
    // One row for each kind of document: how to print it and what the file must then say. print is
    // a function, so the dialog opens only when the loop calls it, after the timer that answers it
    // has been queued. An empty title goes with an empty maker, since an untitled document names
    // no author or creator.
    const struct {
        const char* kind;
        std::function<QCoro::Task<bool>()> print;
        QString title;
        QString maker;
    } cases[] = {
        {"fee receipt",
         [&] { return printed(fees::fee_document_pdf::receipt({}, learner, QImage())); },
         QStringLiteral("Payment Receipt - Ama"), velmora},
        {"fee statement",
         [&] { return printed(fees::fee_document_pdf::statement(learner, QImage())); },
         QStringLiteral("Fee Statement - Ama"), velmora},
        {"payslip", [&] { return printed(payroll::payslip_pdf::payslip(staff, {}, {}, QImage())); },
         QStringLiteral("Payslip - Kofi Asare"), velmora},
        {"report cards",
         [&] {
             // Report cards are painted straight onto the device instead of being built as a
             // PdfDocument, so there is no document to take a title from and it is passed beside
             // the job name.
             return presenter.printPages(
                 QStringLiteral("Velmora Report Card"),
                 reports::ReportCardPdfService::documentTitle,
                 [&cards](QPagedPaintDevice& device) {
                     reports::ReportCardPdfService::paint(device, cards);
                 },
                 nullptr);
         },
         reports::ReportCardPdfService::documentTitle, velmora},
        {"exam schedule", [&] { return printed(exams::ExamSchedulePdf::document({})); }, {}, {}},
        {"exam paper",
         [&] {
             // The paper is laid out for the page format chosen in the dialog, so it is built
             // inside the callback, when that format is known.
             return presenter.printOnChosenFormat(
                 QStringLiteral("Paper.pdf"),
                 [](const QPageLayout& format) {
                     return exams::ExamPaperPdfService::document(format, {}, {},
                                                                 QStringLiteral("Hill"), {});
                 },
                 nullptr);
         },
         {},
         {}},
        {"mock report",
         [&] { return printed(exams::MockReportPdf::document(mockResults, std::nullopt)); },
         {},
         {}},
        {"election codes",
         [&] { return printed(elections::electionDocument(election, codes)); },
         {},
         {}},
        {"election results",
         [&] { return printed(elections::electionDocument(election, std::nullopt)); },
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("chosen.pdf"));
        printToFileOnceShown(target);
        EXPECT_TRUE(runTask(c.print()));
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Title")).toStdString(),
                  c.title.toStdString());
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Author")).toStdString(),
                  c.maker.toStdString());
        // The author is read through two helpers, pdfInfoField and pdfAuthor, and both have to
        // give the same answer.
        EXPECT_EQ(velmora::test::pdfAuthor(target).toStdString(), c.maker.toStdString());
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Creator")).toStdString(),
                  c.maker.toStdString());
        EXPECT_GE(velmora::test::pdfPageCount(target), 1);
    }
}

TEST(DocumentPresenterTest, PreviewShowsEveryPage) {
    DialogDocumentPresenter presenter;
    QTimer::singleShot(0, [] {
        auto* dialog = shownDialog<QPrintPreviewDialog>();
        ASSERT_NE(dialog, nullptr);
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        // Has the pages laid out at once. The widget counts the pages it has generated, so before
        // this the count could still be 0.
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 3);
        dialog->reject();
    });
    runTask(presenter.preview(threePages(), nullptr));
}

// The ending is matched without regard to case, as "a.XLSX" shows. A folder that does not exist
// has to raise an error, or a failed save would pass for a finished one.
TEST(DocumentPresenterTest, SaveFilterFollowsTheExtension) {
    EXPECT_EQ(saveFilterFor("a.XLSX"), "Excel workbook (*.xlsx)");
    EXPECT_EQ(saveFilterFor("houses.csv"), "CSV file (*.csv)");
    EXPECT_THROW(writeFileAtomically("/nonexistent-folder/x.pdf", "x"), velmora::FormatError);
}

// Every failure gives a null image, not an exception, so a document can be made without its logo.
// A file: address gives null as well.
TEST(RemoteImageTest, FetchesALogoAndLeavesItOutOnAnyFailure) {
    CannedHttpServer good(httpResponse(200, pngBytes()));
    EXPECT_EQ(runTask(fetchImage(good.url())).size(), QSize(8, 8));

    CannedHttpServer missing(httpResponse(404, "no"));
    EXPECT_TRUE(runTask(fetchImage(missing.url())).isNull());
    // The status is 200 here, so it is the body, which does not decode as an image, that makes the
    // result null.
    CannedHttpServer notImage(httpResponse(200, "<html>"));
    EXPECT_TRUE(runTask(fetchImage(notImage.url())).isNull());
    // The body opens with a valid PNG and exceeds the limit by exactly that PNG's length. A
    // decoder may ignore what follows the image, so it is the size limit that has to refuse it.
    CannedHttpServer huge(httpResponse(200, pngBytes() + QByteArray(maxRemoteImageBytes, 'x')));
    EXPECT_TRUE(runTask(fetchImage(huge.url())).isNull());
    CannedHttpServer silent(FakeReply::silent());
    // The short timeout is passed in because this server never answers; the test would otherwise
    // wait for the default one.
    EXPECT_TRUE(runTask(fetchImage(silent.url(), std::chrono::milliseconds(300))).isNull());
    EXPECT_TRUE(runTask(fetchImage(QUrl("file:///etc/passwd"))).isNull());
}
