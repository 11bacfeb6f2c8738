#pragma once

#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"
#include "tests/support/mock_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmora::test {

// The printing facility of a user who prints every document to one file.
class PrintToFile : public documents::DocumentPresenter {
public:
    explicit PrintToFile(QString path)
        : m_path(std::move(path)) {}

    QString jobName;
    int jobs = 0;
    // While held, a job waits until release is triggered.
    bool held = false;
    QAction release;

    QCoro::Task<bool> print(documents::PdfDocument document, QString name, QWidget*) override {
        if (held)
            co_await qCoro(&release, &QAction::triggered);
        jobName = name;
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(document.toPdf());
        file.close();
        ++jobs;
        co_return true;
    }
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
    QCoro::Task<bool> save(QByteArray, QString, QWidget*) override { co_return false; }

private:
    QString m_path;
};

// The mocks page of a school set up for mocks, in a window of its own.
class MockPageTest : public ::testing::Test {
protected:
    MockSchool mocks = MockSchool::create(QStringLiteral("Hill Mock School"));
    AppWindow window{1280, 900};

    QWidget* root() { return &window.window; }
    void openAs(const StaffAccount& account) {
        window.signInAs(account);
        ASSERT_EQ(window.open(QStringLiteral("/mocks")), QStringLiteral("/mocks"));
        ASSERT_TRUE(waitUntil([&] {
            QPushButton* refresh = buttonShowing(root(), QStringLiteral("Refresh"));
            return refresh && refresh->isEnabled();
        }));
    }
    bool waitFor(const QString& text) {
        return waitUntil([&] { return showsText(root(), text); });
    }
    // Presses the button showing text once it is there and enabled.
    bool click(const QString& text) {
        return waitUntil([&] { return press(root(), text); });
    }
};

} // namespace velmora::test
