/*
 * Sets the Cabinet library's message sink so that each message it reports becomes a critical
 * message box with no parent window, keeping the library's title and text.
 */
#include "MessaggiCabinet.h"

#include "ui/MessageBox.h"

#include "cabinet/basCabUtil.h"

void installaMessaggiCabinet()
{
    cabinet::basCabUtil::setMessageSink([](const std::string& titolo, const std::string& testo) {
        MessageBox::inform(nullptr, MessageBox::Critical, QString::fromStdString(titolo),
                           QString::fromStdString(testo));
    });
}
