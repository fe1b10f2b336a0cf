/*
 * Loads the library from the program's folder and hands out its functions by name or by ordinal.
 * RecordMessages registers this object as the callback context, so Message appends each message to
 * messages and replies with answer, until NativeUi or the destructor unregisters it.
 */
#include "CardDll.h"

CardDll::CardDll()
{
    module_ = LoadLibraryA((ProgramFolder() + "TolvarICCard.dll").c_str());
}

CardDll::~CardDll()
{
    if (module_ != nullptr) {
        NativeUi();
        FreeLibrary(module_);
    }
}

void* CardDll::ByName(const char* name) const
{
    return module_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(module_, name)) : nullptr;
}

void* CardDll::ByOrdinal(int ordinal) const
{
    // An ordinal reaches GetProcAddress as a pointer-sized value in place of the name.
    const auto asName = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal));
    return module_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(module_, asName)) : nullptr;
}

int CardDll::Message(void* context, int kind, const char* text)
{
    auto* self = static_cast<CardDll*>(context);
    self->messages.push_back(std::to_string(kind) + ":" + text);
    return self->answer;
}

void CardDll::RecordMessages(int answerGiven, int (*readerDialog)(void*, TolvarReaderDialog*),
                             int (*smDialog)(void*, TolvarSmDialog*))
{
    answer = answerGiven;
    const TolvarOperatorUi ui{this, &CardDll::Message, readerDialog, smDialog};
    Get<decltype(&::TolvarSetOperatorUi)>("TolvarSetOperatorUi")(&ui);
}

void CardDll::NativeUi() { Get<decltype(&::TolvarSetOperatorUi)>("TolvarSetOperatorUi")(nullptr); }

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the folder comes back
    // empty.
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : " | ") + text;
    return all;
}
