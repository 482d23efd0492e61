/*
 * Routes every message box through one function, which records each box and then answers it by the
 * first hook that applies: a test answerer, a queued answer, automatic answering, or finally a
 * real modal QMessageBox. All hooks and the history live in one process-wide State that is created
 * on first use.
 */
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>

namespace {

// answerer takes precedence over queued, and queued takes precedence over automatic. history keeps
// every box ever shown, including real ones, until clearHistory is called.
struct State {
    MessageBox::Answerer answerer;
    QList<QMessageBox::StandardButton> queued;
    QList<MessageBox::Shown> history;
    bool automatic = false;
};

State& state()
{
    static State s;
    return s;
}

QMessageBox::Icon qtIcon(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Information: return QMessageBox::Information;
    case MessageBox::Warning: return QMessageBox::Warning;
    case MessageBox::Critical: return QMessageBox::Critical;
    case MessageBox::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the four enum entries.
    return QMessageBox::NoIcon;
}

} // namespace

// Every call is added to the history before it is answered, so a test can see the box even when a
// hook answers it.
QMessageBox::StandardButton MessageBox::show(QWidget* parent, Icon icon, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    State& s = state();
    const Shown shown{icon, title, text, buttons, defaultButton};
    s.history.append(shown);
    if (s.answerer)
        return s.answerer(shown);
    if (!s.queued.isEmpty())
        return s.queued.takeFirst();
    // In automatic mode the default button is the answer. Without one, the answer is Ok if the
    // buttons include it, and Yes otherwise.
    if (s.automatic) {
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
    }
    const std::unique_ptr<QMessageBox> box = crea(parent, shown);
    // For standard buttons, QMessageBox::exec returns the value of the button that was pressed, so
    // the cast yields that button.
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<QMessageBox> MessageBox::crea(QWidget* parent, const Shown& shown)
{
    auto box = std::make_unique<QMessageBox>(qtIcon(shown.icon), shown.title, shown.text, shown.buttons, parent);
    if (shown.defaultButton != QMessageBox::NoButton) {
        box->setDefaultButton(shown.defaultButton);
        // The focus too, so that Space answers as Enter does.
        if (QAbstractButton* b = box->button(shown.defaultButton))
            b->setFocus();
    }
    return box;
}

void MessageBox::inform(QWidget* parent, Icon icon, const QString& title, const QString& text)
{
    show(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

// With Predefinita::No, Enter and the automatic answer both give No, so ask returns false.
bool MessageBox::ask(QWidget* parent, const QString& title, const QString& text, Predefinita predefinita)
{
    return show(parent, Question, title, text, QMessageBox::Yes | QMessageBox::No,
                predefinita == Predefinita::No ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}

void MessageBox::setAnswerer(Answerer answerer) { state().answerer = std::move(answerer); }
void MessageBox::setNextAnswer(QMessageBox::StandardButton button) { state().queued.append(button); }
void MessageBox::autoAnswer(bool on) { state().automatic = on; }
const QList<MessageBox::Shown>& MessageBox::history() { return state().history; }
// Clears the queued answers together with the history, so an unused answer cannot leak into the
// next test. The answerer and automatic mode stay as they are.
void MessageBox::clearHistory() { state().history.clear(); state().queued.clear(); }
