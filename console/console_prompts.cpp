/*
 * Implements the prompts as window-modal Qt dialogs that open without blocking, delete themselves
 * when closed and report back through callbacks connected to their signals. The stop question is
 * held by a guarded pointer, which turns null once its box is deleted, so that it can be withdrawn
 * only while it is still open.
 */
#include "console_prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

class WindowPrompts final : public ConsolePrompts {
public:
    explicit WindowPrompts(QWidget& window) : m_window(window) {}

    void AskToStopRunningUpdate(std::function<void(bool stop)> answer) override
    {
        auto* box = new QMessageBox(QMessageBox::Warning, m_window.windowTitle(), QStringLiteral("The update is still running."),
                                    QMessageBox::NoButton, &m_window); // deletes itself on close
        box->setInformativeText(QStringLiteral("Closing this window stops it, and the device keeps its old firmware."));
        QPushButton* stop = box->addButton(QStringLiteral("Stop and Close"), QMessageBox::DestructiveRole);
        QPushButton* keep = box->addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole);
        // Enter and Esc both keep the update running; only a click on the destructive button stops
        // it.
        box->setDefaultButton(keep);
        box->setEscapeButton(keep);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The box is the connection's context, so the callback goes away with the box. The answer
        // is true only when the clicked button is the stop button.
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, stop, answer = std::move(answer)] { answer(box->clickedButton() == stop); });
        m_stopQuestion = box;
        box->open();
    }

    void WithdrawStopQuestion() override
    {
        if (m_stopQuestion.isNull())
            return;
        // Disconnecting before closing keeps any finished signal that the close emits from
        // reaching the answer.
        QObject::disconnect(m_stopQuestion, &QMessageBox::finished, nullptr, nullptr);
        m_stopQuestion->close();
    }

    void ChooseOutputFile(std::function<void(const std::string& path)> chosen) override
    {
        auto* dialog = new QFileDialog(&m_window, QStringLiteral("Save Output"), QDir::homePath(),
                                       QStringLiteral("Text files (*.txt);;All files (*)")); // deletes itself on close
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("txt"));
        dialog->selectFile(QStringLiteral("console-output.txt"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // fileSelected comes only when the user accepts, so cancelling calls nothing. The path is
        // passed on in the local 8-bit encoding.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [chosen = std::move(chosen)](const QString& path) { chosen(path.toLocal8Bit().toStdString()); });
        dialog->open();
    }

    void ReportSaveFailure(const std::string& text) override
    {
        auto* box = new QMessageBox(QMessageBox::Warning, m_window.windowTitle(), QString::fromLocal8Bit(text.c_str()),
                                    QMessageBox::Ok, &m_window); // deletes itself on close
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

private:
    QWidget& m_window;
    QPointer<QMessageBox> m_stopQuestion; // while it is open
};

} // namespace

std::unique_ptr<ConsolePrompts> MakeWindowPrompts(QWidget& window) { return std::make_unique<WindowPrompts>(window); }
