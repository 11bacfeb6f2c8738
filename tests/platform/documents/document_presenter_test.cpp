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

template <typename Dialog> Dialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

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
    explicit CannedHttpServer(const FakeReply& reply) {
        setHandler([reply](const RecordedRequest&) { return reply; });
    }
    QUrl url() const { return LocalHttpServer::url(QStringLiteral("/logo")); }
};

FakeReply httpResponse(int status, const QByteArray& body) {
    return {status, body, {}};
}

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
    QTimer::singleShot(0, [&] {
        auto* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF document (*.pdf)"});
        dialog->selectFile(target);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(runTask(presenter.save("%PDF-bytes", "Class list.pdf", nullptr)));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "%PDF-bytes");

    QTimer::singleShot(0, [] { shownDialog<QFileDialog>()->reject(); });
    EXPECT_FALSE(runTask(presenter.save("other", "Receipt.pdf", nullptr)));
}

// The dialog starts in the Documents folder, or in the home folder when there is none, never in
// the program's working folder; a titled save names the dialog.
TEST(DocumentPresenterTest, TheSaveDialogStartsInDocumentsOrHomeAndTakesItsTitle) {
    QTemporaryDir home;
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    DialogDocumentPresenter presenter;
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
    EXPECT_EQ(startsIn(QStringLiteral("Save class list")), QDir(home.path()).absolutePath());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(startsIn(QStringLiteral("Save report card")),
              QDir(home.filePath(QStringLiteral("Documents"))).absolutePath());
    qputenv("HOME", homeBefore);
    if (configBefore.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
}

// Printed to a PDF file, the file carries the document's own title, not the job's name (the file
// name the caller chose). A document laid out on the chosen format does the same.
TEST(DocumentPresenterTest, APdfPrintedToAFileKeepsTheDocumentsTitle) {
    const QString jobName = QStringLiteral("Velmora-Payslip-Kofi_Asare.pdf");
    const QString title = QStringLiteral("Payslip - Kofi Asare");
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
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("chosen.pdf"));
        QTimer::singleShot(0, [&] {
            auto* dialog = shownDialog<QPrintDialog>();
            ASSERT_NE(dialog, nullptr);
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            ASSERT_NE(printers, nullptr);
            const int toFile = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
            ASSERT_GE(toFile, 0);
            printers->setCurrentIndex(toFile);
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr);
            file->setText(target);
            dialog->accept();
        });
        EXPECT_TRUE(runTask(print()));
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Title")), title);
        EXPECT_EQ(velmora::test::pdfInfoField(target, QStringLiteral("Creator")),
                  QStringLiteral("Velmora"));
        EXPECT_EQ(velmora::test::pdfPageCount(target), 3);
    }
}

TEST(DocumentPresenterTest, PreviewShowsEveryPage) {
    DialogDocumentPresenter presenter;
    QTimer::singleShot(0, [] {
        auto* dialog = shownDialog<QPrintPreviewDialog>();
        ASSERT_NE(dialog, nullptr);
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 3);
        dialog->reject();
    });
    runTask(presenter.preview(threePages(), nullptr));
}

TEST(DocumentPresenterTest, SaveFilterFollowsTheExtension) {
    EXPECT_EQ(saveFilterFor("a.XLSX"), "Excel workbook (*.xlsx)");
    EXPECT_EQ(saveFilterFor("houses.csv"), "CSV file (*.csv)");
    EXPECT_THROW(writeFileAtomically("/nonexistent-folder/x.pdf", "x"), velmora::FormatError);
}

TEST(RemoteImageTest, FetchesALogoAndLeavesItOutOnAnyFailure) {
    CannedHttpServer good(httpResponse(200, pngBytes()));
    EXPECT_EQ(runTask(fetchImage(good.url())).size(), QSize(8, 8));

    CannedHttpServer missing(httpResponse(404, "no"));
    EXPECT_TRUE(runTask(fetchImage(missing.url())).isNull());
    CannedHttpServer notImage(httpResponse(200, "<html>"));
    EXPECT_TRUE(runTask(fetchImage(notImage.url())).isNull());
    CannedHttpServer huge(httpResponse(200, pngBytes() + QByteArray(maxRemoteImageBytes, 'x')));
    EXPECT_TRUE(runTask(fetchImage(huge.url())).isNull());
    CannedHttpServer silent(FakeReply::silent());
    EXPECT_TRUE(runTask(fetchImage(silent.url(), std::chrono::milliseconds(300))).isNull());
    EXPECT_TRUE(runTask(fetchImage(QUrl("file:///etc/passwd"))).isNull());
}
