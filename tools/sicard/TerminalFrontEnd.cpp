#include "TerminalFrontEnd.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* KindLabel(int kind)
{
    switch (kind) {
    case TOLVAR_MESSAGE_ERROR: return "错误";
    case TOLVAR_MESSAGE_QUESTION: return "询问";
    case TOLVAR_MESSAGE_NOTICE: return "通知";
    default: return "提示";
    }
}

// A whole decimal number in 0..limit; -1 for anything else.
int Choice(const char* text, int limit)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > limit)
        return -1;
    return static_cast<int>(value);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

TolvarOperatorUi TerminalFrontEnd::Callbacks()
{
    return TolvarOperatorUi{this, &OnMessage, &OnReaderDialog, &OnSmDialog};
}

bool TerminalFrontEnd::ReadLine(const char* prompt, char* line, int size)
{
    std::fprintf(out_, "%s", prompt);
    std::fflush(out_);
    if (std::fgets(line, size, in_) == nullptr)
        return false;
    line[std::strcspn(line, "\r\n")] = '\0';
    return true;
}

bool TerminalFrontEnd::Confirm()
{
    char line[16];
    if (!ReadLine("确定(O) / 取消(C)? ", line, sizeof line))
        return false;
    return line[0] == 'o' || line[0] == 'O' || line[0] == 'y' || line[0] == 'Y';
}

int TerminalFrontEnd::OnMessage(void* context, int kind, const char* text)
{
    auto* self = static_cast<TerminalFrontEnd*>(context);
    std::fprintf(self->out_, "[%s] %s\n", KindLabel(kind), text);
    if (kind != TOLVAR_MESSAGE_QUESTION)
        return TOLVAR_ANSWER_OK;
    return self->Confirm() ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

int TerminalFrontEnd::OnReaderDialog(void* context, TolvarReaderDialog* dialog)
{
    auto* self = static_cast<TerminalFrontEnd*>(context);
    std::FILE* out = self->out_;
    char line[64];
    std::fprintf(out, "== %s ==\n%s:\n", dialog->title, dialog->modelCaption);
    for (int i = 0; i < TOLVAR_READER_MODELS; ++i)
        std::fprintf(out, "  %d  %s\n", i, dialog->modelTexts[i]);
    if (!self->ReadLine("机型编号 (空 = 不选): ", line, sizeof line))
        return TOLVAR_ANSWER_CANCEL;
    dialog->modelIndex = line[0] == '\0' ? -1 : Choice(line, TOLVAR_READER_MODELS - 1);

    std::fprintf(out, "%s:\n", dialog->portCaption);
    for (int i = 0; i < TOLVAR_READER_PORTS; ++i)
        std::fprintf(out, "  %d  %s\n", i, dialog->portTexts[i]);
    if (!self->ReadLine("端口编号 (空 = 不选): ", line, sizeof line))
        return TOLVAR_ANSWER_CANCEL;
    const int port = line[0] == '\0' ? -1 : Choice(line, TOLVAR_READER_PORTS - 1);
    dialog->portId = port < 0 ? 0 : dialog->portIds[port];
    return self->Confirm() ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

int TerminalFrontEnd::OnSmDialog(void* context, TolvarSmDialog* dialog)
{
    auto* self = static_cast<TerminalFrontEnd*>(context);
    std::FILE* out = self->out_;
    char line[64];
    std::fprintf(out, "== %s ==\n", dialog->title);
    if (dialog->notice != nullptr)
        std::fprintf(out, "[提示] %s\n", dialog->notice);

    std::fprintf(out, "%s: 0 %s, 1 %s\n", dialog->modeCaption, dialog->modeTexts[0],
                 dialog->modeTexts[1]);
    if (!self->ReadLine("连接方式编号 (空 = 不选): ", line, sizeof line))
        return TOLVAR_ANSWER_CANCEL;
    dialog->modeIndex = line[0] == '\0' ? -1 : Choice(line, 1);

    std::fprintf(out, "%s: 0 %s, 1 %s\n", dialog->modelCaption, dialog->modelTexts[0],
                 dialog->modelTexts[1]);
    if (!self->ReadLine("加密机类型编号 (空 = 不选): ", line, sizeof line))
        return TOLVAR_ANSWER_CANCEL;
    dialog->modelIndex = line[0] == '\0' ? -1 : Choice(line, 1);

    std::fprintf(out, "%s\n", dialog->addressCaption);
    if (!self->ReadLine("a.b.c.d (空字段 = 0): ", line, sizeof line))
        return TOLVAR_ANSWER_CANCEL;
    char* cursor = line;
    for (int i = 0; i < 4; ++i) {
        char* dot = std::strchr(cursor, '.');
        if (dot != nullptr)
            *dot = '\0';
        dialog->addressFields[i] = *cursor == '\0' ? -1 : Choice(cursor, 255);
        cursor = dot != nullptr ? dot + 1 : cursor + std::strlen(cursor);
    }

    std::fprintf(out, "%s\n", dialog->portCaption);
    if (!self->ReadLine("端口号: ", dialog->portText, sizeof dialog->portText))
        return TOLVAR_ANSWER_CANCEL;
    return self->Confirm() ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}
