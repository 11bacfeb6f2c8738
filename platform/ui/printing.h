#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace velmora::ui {

// The print dialog and the on-screen print preview. The document itself is drawn by the
// caller onto the printer it is handed.
class Printing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    using PaintDocument = std::function<void(QPrinter* printer)>;

    // Asks for a printer and its settings, then paints; false when the user cancels.
    virtual bool print(QWidget* parent, const QString& jobName, const PaintDocument& paint) = 0;
    // Shows the document in the preview window until the user closes it.
    virtual void preview(QWidget* parent, const QString& title, const PaintDocument& paint) = 0;
};

// Qt's print and print-preview dialogs.
class DialogPrinting : public Printing {
    Q_OBJECT
public:
    using Printing::Printing;
    bool print(QWidget* parent, const QString& jobName, const PaintDocument& paint) override;
    void preview(QWidget* parent, const QString& title, const PaintDocument& paint) override;
};

} // namespace velmora::ui
