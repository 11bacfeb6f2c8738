/*
 * Lets code copy and read plain text through an interface, with the desktop's clipboard or a
 * string in memory behind it.
 */
#pragma once

#include <QObject>
#include <QString>

namespace velmora::ui {

class Clipboard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// The desktop's clipboard.
class SystemClipboard : public Clipboard {
    Q_OBJECT
public:
    using Clipboard::Clipboard;
    void setText(const QString& text) override;
    QString text() const override;
};

// Keeps the text in memory; for tests.
class MemoryClipboard : public Clipboard {
    Q_OBJECT
public:
    using Clipboard::Clipboard;
    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    // Empty until the first setText(); each later call replaces it, and no desktop clipboard is
    // touched.
    QString m_text;
};

} // namespace velmora::ui
