#pragma once
// Every message box of the program goes through this service, so that tests
// can see what was shown and answer it without a person.

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace ui {

struct ShownMessage {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class MessageService {
public:
    static MessageService& instance();

    // Shows a modal box and returns the button chosen.  While answers are
    // queued (tests), the box is not shown: it is recorded and the next
    // queued answer is returned (the default button when the queue is empty).
    QMessageBox::StandardButton show(QWidget* parent, const QString& caption, const QString& text,
                                     QMessageBox::Icon icon,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    QMessageBox::StandardButton error(QWidget* parent, const QString& text);
    QMessageBox::StandardButton information(QWidget* parent, const QString& text);
    // A Yes/No question; true for Yes.
    bool question(QWidget* parent, const QString& caption, const QString& text);

    // Runs a modal dialog.  While recording, the dialog is not shown: the
    // dialogHandler (set by the test) fills it in and gives the result.
    int execDialog(QDialog* dialog);
    std::function<int(QDialog*)> dialogHandler;

    // Test mode: boxes are recorded instead of shown.
    void setRecording(bool on);
    bool recording() const { return m_recording; }
    void queueAnswer(QMessageBox::StandardButton answer) { m_answers.append(answer); }
    const QList<ShownMessage>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }
    // Called for every recorded box, after it is recorded (tests may act on it).
    std::function<void(const ShownMessage&)> onShown;

private:
    bool m_recording = false;
    QList<QMessageBox::StandardButton> m_answers;
    QList<ShownMessage> m_shown;
};

} // namespace ui
