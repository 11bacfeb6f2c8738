/*
 * Tests saving and previewing documents through real dialogs and fetching images from small local
 * servers. A dialog test queues a zero-delay timer before it starts the presenter; the timer fires
 * once the event loop runs inside runTask, finds the open dialog and answers it, which lets the
 * awaited call return. The image tests feed canned responses to the fetch, and a failure must give
 * a null image rather than an exception.
 */
#include "platform/backend/errors.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/remote_image.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velmora::documents;
using velmora::test::runTask;

namespace {

// Hidden dialogs are passed over, so one left from an earlier step can't be taken for the open
// one. Null when no visible dialog has the type.
template <typename Dialog> Dialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

PdfDocument threePages() {
    PdfDocument document;
    // Breaks go only between the pages, two of them for three pages, so no empty fourth page
    // follows.
    for (int page = 1; page <= 3; ++page) {
        document.addText(QStringLiteral("Page body %1").arg(page));
        if (page < 3)
            document.addPageBreak();
    }
    return document;
}

// Answers every request on a local port with one canned HTTP response.
class CannedHttpServer {
public:
    explicit CannedHttpServer(QByteArray response)
        : m_response(std::move(response)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // An empty response writes nothing and just closes the connection.
                socket->write(m_response);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/logo").arg(m_server.serverPort()));
    }

private:
    QByteArray m_response;
    QTcpServer m_server;
};

QByteArray httpResponse(const QByteArray& status, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray pngBytes() {
    // 8 by 8 is the size the successful fetch is checked against.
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
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(runTask(presenter.save("%PDF-bytes", "Class list.pdf", nullptr)));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "%PDF-bytes");

    // Rejecting the dialog must end the save with false rather than an error.
    QTimer::singleShot(0, [] { shownDialog<QFileDialog>()->reject(); });
    EXPECT_FALSE(runTask(presenter.save("other", "Receipt.pdf", nullptr)));
}

TEST(DocumentPresenterTest, PreviewShowsEveryPage) {
    DialogDocumentPresenter presenter;
    QTimer::singleShot(0, [] {
        auto* dialog = shownDialog<QPrintPreviewDialog>();
        ASSERT_NE(dialog, nullptr);
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        // Makes the widget lay out its pages now, so that pageCount covers the whole document.
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 3);
        dialog->reject();
    });
    runTask(presenter.preview(threePages(), nullptr));
}

TEST(DocumentPresenterTest, SaveFilterFollowsTheExtension) {
    EXPECT_EQ(saveFilterFor("a.XLSX"), "Excel workbook (*.xlsx)");
    EXPECT_EQ(saveFilterFor("houses.csv"), "CSV file (*.csv)");
    EXPECT_THROW(writeFileAtomically("/nonexistent-folder/x.pdf", "x"),
                 velmora::backend::PlainError);
}

TEST(RemoteImageTest, FetchesALogoAndLeavesItOutOnAnyFailure) {
    QNetworkAccessManager network;
    CannedHttpServer good(httpResponse("200 OK", pngBytes()));
    EXPECT_EQ(runTask(fetchImage(network, good.url())).size(), QSize(8, 8));

    CannedHttpServer missing(httpResponse("404 Not Found", "no"));
    EXPECT_TRUE(runTask(fetchImage(network, missing.url())).isNull());
    CannedHttpServer notImage(httpResponse("200 OK", "<html>"));
    EXPECT_TRUE(runTask(fetchImage(network, notImage.url())).isNull());
    // The body starts as a valid PNG and is padded by maxRemoteImageBytes, so it is over the limit
    // and its size is the reason to refuse it.
    CannedHttpServer huge(
        httpResponse("200 OK", pngBytes() + QByteArray(maxRemoteImageBytes, 'x')));
    EXPECT_TRUE(runTask(fetchImage(network, huge.url())).isNull());
    // The connection closes without a status line, so no response reaches the fetch.
    CannedHttpServer silent(QByteArray{});
    EXPECT_TRUE(
        runTask(fetchImage(network, silent.url(), std::chrono::milliseconds(300))).isNull());
    EXPECT_TRUE(runTask(fetchImage(network, QUrl("file:///etc/passwd"))).isNull());
}
