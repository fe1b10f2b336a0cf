/*
 * Answers the card library's operator callbacks from a text stream: messages are printed with a
 * label, while questions and both settings dialogs read one line per field and then a
 * confirmation. Callbacks passes this object as the context the static handlers cast back, so it
 * must outlive the registration. A read hitting end of input cancels.
 */
#include "TerminalFrontEnd.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "InputLine.h"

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
int Choice(const std::string& line, int limit)
{
    const char* text = line.c_str();
    char* end = nullptr;
    // strtol skips leading blanks and takes a sign, so " 3" and "+3" pass while "3 " fails on its
    // trailing blank; an overflow clamps to LONG_MAX, which the limit check turns into -1. With
    // limit 1, "2" gives -1.
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > limit)
        return -1;
    return static_cast<int>(value);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::FILE* in, std::FILE* out)
    : in_(in), out_(out), interactive_(isatty(fileno(in)) != 0)
{
}

TolvarOperatorUi TerminalFrontEnd::Callbacks()
{
    return TolvarOperatorUi{this, &OnMessage, &OnReaderDialog, &OnSmDialog};
}

bool TerminalFrontEnd::ReadLine(const char* prompt, std::string& line)
{
    // When interactive the prompt stays on the answer's line; the flush shows it before fgetc
    // blocks.
    std::fprintf(out_, interactive_ ? "%s" : "%s\n", prompt);
    std::fflush(out_);
    return InputLine::Read(in_, line);
}

bool TerminalFrontEnd::Confirm()
{
    std::string line;
    // End of input and an empty line both decline.
    if (!ReadLine("确定(O) / 取消(C)? ", line))
        return false;
    // O(K) or Y(es), whatever follows on the line.
    return !line.empty() && (line[0] == 'o' || line[0] == 'O' || line[0] == 'y' || line[0] == 'Y');
}

int TerminalFrontEnd::OnMessage(void* context, int kind, const char* text)
{
    auto* self = static_cast<TerminalFrontEnd*>(context);
    std::fprintf(self->out_, "[%s] %s\n", KindLabel(kind), text);
    // Only questions consume an input line; other kinds return OK at once, so a script supplies
    // answers for questions alone.
    if (kind != TOLVAR_MESSAGE_QUESTION)
        return TOLVAR_ANSWER_OK;
    return self->Confirm() ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

int TerminalFrontEnd::OnReaderDialog(void* context, TolvarReaderDialog* dialog)
{
    auto* self = static_cast<TerminalFrontEnd*>(context);
    std::FILE* out = self->out_;
    std::string line;
    std::fprintf(out, "== %s ==\n%s:\n", dialog->title, dialog->modelCaption);
    for (int i = 0; i < TOLVAR_READER_MODELS; ++i)
        std::fprintf(out, "  %d  %s\n", i, dialog->modelTexts[i]);
    if (!self->ReadLine("机型编号 (空 = 不选): ", line))
        return TOLVAR_ANSWER_CANCEL;
    // An empty line and an invalid number both leave modelIndex at -1.
    dialog->modelIndex = line.empty() ? -1 : Choice(line, TOLVAR_READER_MODELS - 1);

    std::fprintf(out, "%s:\n", dialog->portCaption);
    for (int i = 0; i < TOLVAR_READER_PORTS; ++i)
        std::fprintf(out, "  %d  %s\n", i, dialog->portTexts[i]);
    if (!self->ReadLine("端口编号 (空 = 不选): ", line))
        return TOLVAR_ANSWER_CANCEL;
    const int port = line.empty() ? -1 : Choice(line, TOLVAR_READER_PORTS - 1);
    // Choice bounds port to 0..TOLVAR_READER_PORTS-1, so the portIds lookup stays in range; no
    // valid choice sends port id 0.
    dialog->portId = port < 0 ? 0 : dialog->portIds[port];
    return self->Confirm() ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

int TerminalFrontEnd::OnSmDialog(void* context, TolvarSmDialog* dialog)
{
    auto* self = static_cast<TerminalFrontEnd*>(context);
    std::FILE* out = self->out_;
    std::string line;
    std::fprintf(out, "== %s ==\n", dialog->title);
    if (dialog->notice != nullptr)
        std::fprintf(out, "[提示] %s\n", dialog->notice);

    std::fprintf(out, "%s: 0 %s, 1 %s\n", dialog->modeCaption, dialog->modeTexts[0],
                 dialog->modeTexts[1]);
    if (!self->ReadLine("连接方式编号 (空 = 不选): ", line))
        return TOLVAR_ANSWER_CANCEL;
    dialog->modeIndex = line.empty() ? -1 : Choice(line, 1);

    std::fprintf(out, "%s: 0 %s, 1 %s\n", dialog->modelCaption, dialog->modelTexts[0],
                 dialog->modelTexts[1]);
    if (!self->ReadLine("加密机类型编号 (空 = 不选): ", line))
        return TOLVAR_ANSWER_CANCEL;
    dialog->modelIndex = line.empty() ? -1 : Choice(line, 1);

    std::fprintf(out, "%s\n", dialog->addressCaption);
    if (!self->ReadLine("a.b.c.d (空字段 = 0): ", line))
        return TOLVAR_ANSWER_CANCEL;
    std::size_t start = 0;
    // Splits at dots into exactly four fields: "10.1" gives 10, 1, -1, -1; "10..5" gives 10, -1,
    // 5, -1; in "1.2.3.4.5" the fifth field is ignored; a field above 255 is -1.
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = std::min(line.find('.', start), line.size());
        const std::string field = start < line.size() ? line.substr(start, dot - start) : "";
        dialog->addressFields[i] = field.empty() ? -1 : Choice(field, 255);
        start = dot + 1;
    }

    std::fprintf(out, "%s\n", dialog->portCaption);
    if (!self->ReadLine("端口号: ", line))
        return TOLVAR_ANSWER_CANCEL;
    // A port text longer than the dialog's field is not a port: it is
    // handed over empty, which the library refuses like any other non-number.
    const bool fits = line.size() < sizeof dialog->portText;
    std::snprintf(dialog->portText, sizeof dialog->portText, "%s", fits ? line.c_str() : "");
    return self->Confirm() ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}
