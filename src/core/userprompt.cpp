/*
 * Keeps the installed prompt in one file-level pointer and forwards the free notice and question
 * calls to it. When none is installed they do nothing or answer false.
 */
#include "core/userprompt.h"

#include <QCoreApplication>

namespace {
UserPrompt* g_prompt = nullptr;
}

UserPrompt::~UserPrompt()
{
    // The pointer is cleared only if it still names this prompt, so destroying a prompt that was
    // already replaced leaves the newer one installed.
    if (g_prompt == this)
        g_prompt = nullptr;
}

UserPrompt* UserPrompt::instance() { return g_prompt; }

void UserPrompt::setInstance(UserPrompt* prompt) { g_prompt = prompt; }

void showNotice(const QString& text, const QString& title, bool withOk)
{
    if (g_prompt)
        g_prompt->showNotice(text, title, withOk);
}

void closeNotice()
{
    if (g_prompt)
        g_prompt->closeNotice();
}

void closeNoticeAfter(int ms)
{
    if (g_prompt)
        g_prompt->closeNoticeAfter(ms);
}

bool askQuestion(const QString& text)
{
    return g_prompt ? g_prompt->askQuestion(text) : false;
}

void showFlowBusyNotice()
{
    showNotice(QCoreApplication::translate("UserPrompt",
                                           "Another operation is still running. Please try again when it has finished."),
               QString(), true);
}
