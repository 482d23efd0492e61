#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// Every message box of the program goes through here, so a test can answer it without a person
// and see what would have been shown.
class MessageBox
{
public:
    enum Icon { Information, Warning, Critical, Question };

    // The shown box: used by tests to check what the agent would read.
    struct Shown {
        Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // what Enter gives
    };

    // Which answer Enter gives to a question. A question whose "Yes" deletes, overwrites or
    // abandons work is asked with `No`, so that a reflex Enter keeps things as they are.
    enum class Predefinita { Si, No };

    // Information or error box with OK only.
    static void inform(QWidget* parent, Icon icon, const QString& title, const QString& text);
    // Question with Yes and No; returns true for Yes.
    static bool ask(QWidget* parent, const QString& title, const QString& text,
                    Predefinita predefinita = Predefinita::Si);
    // General form; returns the button pressed.
    static QMessageBox::StandardButton show(QWidget* parent, Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The box as it would be shown, built but not run: lets a test look at it.
    static std::unique_ptr<QMessageBox> crea(QWidget* parent, const Shown& shown);

    // Test hooks. With an answerer set, no box is shown: the answerer gets the box and returns the
    // button. `setNextAnswer` queues answers for the coming boxes (OK is used when none is queued).
    using Answerer = std::function<QMessageBox::StandardButton(const Shown&)>;
    static void setAnswerer(Answerer answerer);
    static void setNextAnswer(QMessageBox::StandardButton button);
    static void autoAnswer(bool on);
    static const QList<Shown>& history();
    static void clearHistory();
};
