/*
 * Turns a Prompt into a modal QMessageBox and turns the clicked button back into an Answer. Switch
 * helpers map the prompt's answer, button set and icon to Qt's enums, and map Qt's result back.
 * makeBox builds the box from the localizer's message table, and ask runs it. makeBox can also be
 * called on its own to get the box without showing it.
 */
#include "app/QtPrompter.h"

#include "app/Localizer.h"
#include "app/QtTranslations.h"
#include "app/Text.h"

#include <QMessageBox>

namespace versilla::app {

namespace {

QMessageBox::StandardButton toButton(Answer answer) {
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    }
    // An unlisted answer gives NoButton, which matches none of the box's buttons, so makeBox sets
    // no default.
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons buttonsOf(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok: return QMessageBox::Ok;
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case PromptButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // An unlisted button set falls back to a lone OK.
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None: return QMessageBox::NoIcon;
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer toAnswer(int button) {
    switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    // Every other result, Cancel included, becomes Cancel; ask corrects this for boxes that have
    // no Cancel button.
    default: return Answer::Cancel;
    }
}

} // namespace

QtPrompter::QtPrompter(const Localizer& localizer, QWidget* parent)
    : m_localizer(localizer), m_parent(parent) {}

std::unique_ptr<QMessageBox> QtPrompter::makeBox(const Prompt& prompt) const {
    const Localizer::Message message = m_localizer.message(prompt.message.group, prompt.message.number);
    const QMessageBox::StandardButtons buttons = buttonsOf(prompt.buttons);
    auto box = std::make_unique<QMessageBox>(iconOf(prompt.icon), message.caption,
                                             message.text + toQString(prompt.appendText), buttons, m_parent);
    captionBoxButtons(*box, m_localizer);
    const QMessageBox::StandardButton def = toButton(prompt.defaultAnswer);
    // A default answer that is not among the box's buttons is ignored, which leaves Qt's own
    // choice.
    if (buttons.testFlag(def)) box->setDefaultButton(def);
    // Escape answers Cancel, or No for Yes/No questions, never a destructive Yes.
    if (buttons.testFlag(QMessageBox::Cancel))
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(QMessageBox::No))
        box->setEscapeButton(QMessageBox::No);
    else if (buttons.testFlag(QMessageBox::Ok))
        box->setEscapeButton(QMessageBox::Ok);
    return box;
}

Answer QtPrompter::ask(const Prompt& prompt) {
    const std::unique_ptr<QMessageBox> box = makeBox(prompt);
    // Read before exec so the check below knows which buttons the box offered.
    const QMessageBox::StandardButtons buttons = box->standardButtons();
    const int result = box->exec();
    // Example: a Yes/No box reporting Cancel answers No, and an Abort/Retry/Ignore box reporting
    // Cancel answers Ok.
    if (result == QMessageBox::Cancel && !buttons.testFlag(QMessageBox::Cancel))
        return buttons.testFlag(QMessageBox::No) ? Answer::No : Answer::Ok;
    return toAnswer(result);
}

} // namespace versilla::app
