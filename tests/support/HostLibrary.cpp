/*
 * Loads the card library at run time and routes its C callback table back into this object. dlopen
 * with RTLD_NOW makes an unresolved symbol fail at load. The three static callbacks are then
 * registered with `this` as their context, and each casts the context back, records what the
 * library showed and answers from the scripted queues. The destructor unregisters the table before
 * dlclose.
 */
#include "HostLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

HostLibrary::HostLibrary()
{
    const std::string path = std::string(SICARD_LIB_DIR) + "/libTolvarICCard.so";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        throw std::runtime_error(std::string("cannot load the card library: ") + dlerror());
    RegisterFrontEnd();
}

HostLibrary::~HostLibrary()
{
    // Get yields null for a missing export, hence the check.
    if (auto reset = Get<int (*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi"))
        reset(nullptr);
    dlclose(handle_);
}

void* HostLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

void HostLibrary::RegisterFrontEnd()
{
    TolvarOperatorUi ui{this, &OnMessage, &OnReaderDialog, &OnSmDialog};
    Get<int (*)(const TolvarOperatorUi*)>("TolvarSetOperatorUi")(&ui);
}

int HostLibrary::OnMessage(void* context, int kind, const char* text)
{
    auto* self = static_cast<HostLibrary*>(context);
    self->messages.push_back({kind, text});
    // Only questions take the scripted answer; every other kind is acknowledged with OK.
    return kind == TOLVAR_MESSAGE_QUESTION ? self->questionAnswer : TOLVAR_ANSWER_OK;
}

int HostLibrary::OnReaderDialog(void* context, TolvarReaderDialog* dialog)
{
    auto* self = static_cast<HostLibrary*>(context);
    self->readerDialogsShown.push_back(*dialog);
    // Each dialog consumes the front of both queues. When the buttons run out first, later dialogs
    // still take scripted values and answer OK. When the answers run out, the dialog is cancelled
    // with its fields untouched.
    if (self->readerDialogAnswers.empty())
        return TOLVAR_ANSWER_CANCEL;
    const TolvarReaderDialog answer = self->readerDialogAnswers.front();
    const int button = self->readerDialogButtons.empty() ? TOLVAR_ANSWER_OK
                                                         : self->readerDialogButtons.front();
    self->readerDialogAnswers.erase(self->readerDialogAnswers.begin());
    if (!self->readerDialogButtons.empty())
        self->readerDialogButtons.erase(self->readerDialogButtons.begin());
    // Only the model and port are written back; every other field keeps what the library put in.
    dialog->modelIndex = answer.modelIndex;
    dialog->portId = answer.portId;
    return button;
}

int HostLibrary::OnSmDialog(void* context, TolvarSmDialog* dialog)
{
    auto* self = static_cast<HostLibrary*>(context);
    self->smDialogsShown.push_back(*dialog);
    if (self->smDialogAnswers.empty())
        return TOLVAR_ANSWER_CANCEL;
    const TolvarSmDialog answer = self->smDialogAnswers.front();
    const int button = self->smDialogButtons.empty() ? TOLVAR_ANSWER_OK
                                                     : self->smDialogButtons.front();
    self->smDialogAnswers.erase(self->smDialogAnswers.begin());
    if (!self->smDialogButtons.empty())
        self->smDialogButtons.erase(self->smDialogButtons.begin());
    dialog->modeIndex = answer.modeIndex;
    dialog->modelIndex = answer.modelIndex;
    for (int i = 0; i < 4; ++i)
        dialog->addressFields[i] = answer.addressFields[i];
    // The destination size truncates a long portText and keeps it terminated.
    std::snprintf(dialog->portText, sizeof dialog->portText, "%s", answer.portText);
    return button;
}
