/*
 * Turns each message box and dialog into a DialogWire request, runs it through Exchange, and
 * copies the helper's answer back into the caller's structure. When Exchange yields nullopt
 * because no window was shown, the method hands the unchanged call to the headless fallback. A
 * helper that died with its window open yields an empty answer, which reads as Cancel. Returned
 * indices, ports and address fields are range-checked, and any that fail become -1, or 0 for the
 * port.
 */
#include "DesktopFrontEnd.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "DialogHelper.h"
#include "OperatorUi.h"

namespace platform {
namespace {

// The buttons of the message boxes and of the two dialog templates.
constexpr const char* kBoxOk = "确定";
constexpr const char* kBoxCancel = "取消";
constexpr const char* kReaderOk = "确认(&O)";
constexpr const char* kReaderCancel = "取消(&C)";
constexpr const char* kSmOk = "确定";
constexpr const char* kSmCancel = "取消";

const char* Text(const char* text) { return text != nullptr ? text : ""; }

// A decimal int, or -1 for anything else.
int Number(const std::string& text)
{
    // A leading minus is accepted, so "-5" parses to -5 and is refused later by the range check.
    // Trailing text such as "12a" or a number beyond int gives -1.
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? -1 : value;
}

// Only the exact value "ok" accepts. A missing answer key, as in the empty wire returned for a
// helper that died, means Cancel.
bool Accepted(const DialogWire& answer) { return answer.Value("answer") == "ok"; }

// A list index handed back by the helper, or -1 when it names no entry.
int IndexWithin(const DialogWire& answer, const char* key, int count)
{
    // For count 2, answers 0 and 1 pass, while 2, -1 or a missing key all give -1.
    const int index = answer.Number(key, -1);
    return index >= 0 && index < count ? index : -1;
}

}  // namespace

int DesktopFrontEnd::MessageBox(TolvarMessageKind kind, const std::string& text)
{
    DialogWire request;
    request.Add("dialog", "message");
    request.Add("caption", kCaption);
    request.Add("kind", OperatorUi::KindName(kind));
    request.Add("text", text);
    request.Add("ok", kBoxOk);
    if (kind == TOLVAR_MESSAGE_QUESTION)
        request.Add("cancel", kBoxCancel);
    const auto answer = Exchange(request);
    if (!answer)
        return fallback_.MessageBox(kind, text);
    // A plain message has a single button, so however its window is closed the result is OK.
    if (kind != TOLVAR_MESSAGE_QUESTION)
        return TOLVAR_ANSWER_OK;
    return Accepted(*answer) ? TOLVAR_ANSWER_OK : TOLVAR_ANSWER_CANCEL;
}

int DesktopFrontEnd::ReaderDialog(TolvarReaderDialog& dialog)
{
    DialogWire request;
    request.Add("dialog", "reader");
    request.Add("title", Text(dialog.title));
    request.Add("modelCaption", Text(dialog.modelCaption));
    request.Add("portCaption", Text(dialog.portCaption));
    // Every entry of modelTexts and every port id and text pair goes out in array order as
    // repeated keys.
    for (const char* model : dialog.modelTexts)
        request.Add("model", Text(model));
    for (int i = 0; i < TOLVAR_READER_PORTS; ++i) {
        request.Add("portId", dialog.portIds[i]);
        request.Add("portText", Text(dialog.portTexts[i]));
    }
    request.Add("modelIndex", dialog.modelIndex);
    request.Add("checkedPort", dialog.portId);
    request.Add("ok", kReaderOk);
    request.Add("cancel", kReaderCancel);
    const auto answer = Exchange(request);
    if (!answer)
        return fallback_.ReaderDialog(dialog);
    if (!Accepted(*answer))
        return TOLVAR_ANSWER_CANCEL;
    dialog.modelIndex = IndexWithin(*answer, "modelIndex", TOLVAR_READER_MODELS);
    // A checked port is kept only when it equals one of portIds. A missing, unparsable or unknown
    // answer leaves portId at 0, so for portIds {1, 2} an answer of 7 gives 0.
    const int checked = answer->Number("checkedPort", 0);
    dialog.portId = 0;
    for (int id : dialog.portIds)
        if (id == checked)
            dialog.portId = id;
    return TOLVAR_ANSWER_OK;
}

int DesktopFrontEnd::SmDialog(TolvarSmDialog& dialog)
{
    DialogWire request;
    request.Add("dialog", "sm");
    request.Add("caption", kCaption);  // of the box that refuses a port
    request.Add("title", Text(dialog.title));
    request.Add("modeCaption", Text(dialog.modeCaption));
    for (const char* mode : dialog.modeTexts)
        request.Add("mode", Text(mode));
    request.Add("modelCaption", Text(dialog.modelCaption));
    for (const char* model : dialog.modelTexts)
        request.Add("model", Text(model));
    request.Add("addressCaption", Text(dialog.addressCaption));
    request.Add("portCaption", Text(dialog.portCaption));
    // A null notice sends no key at all, whereas the other null texts go as empty values.
    if (dialog.notice != nullptr)
        request.Add("notice", dialog.notice);
    request.Add("modeIndex", dialog.modeIndex);
    request.Add("modelIndex", dialog.modelIndex);
    for (int field : dialog.addressFields)
        request.Add("address", field);
    request.Add("portText", dialog.portText);
    request.Add("ok", kSmOk);
    request.Add("cancel", kSmCancel);
    const auto answer = Exchange(request);
    if (!answer)
        return fallback_.SmDialog(dialog);
    if (!Accepted(*answer))
        return TOLVAR_ANSWER_CANCEL;
    // Mode and model indices are checked against a count of 2, so only 0 or 1 survive.
    dialog.modeIndex = IndexWithin(*answer, "modeIndex", 2);
    dialog.modelIndex = IndexWithin(*answer, "modelIndex", 2);
    const auto fields = answer->Values("address");
    // Exactly four address fields are written. Each missing, non-numeric or out-of-0..255 field
    // becomes -1, so 192, 168, 1, 300 gives 192, 168, 1, -1.
    for (int i = 0; i < 4; ++i) {
        const int value = i < static_cast<int>(fields.size()) ? Number(fields[i]) : -1;
        dialog.addressFields[i] = value >= 0 && value <= 255 ? value : -1;
    }
    const std::string port = answer->Value("portText");
    // The buffer is zeroed and at most its size less one byte is copied, so it stays
    // NUL-terminated. A longer port text is cut short.
    std::memset(dialog.portText, 0, sizeof dialog.portText);
    std::memcpy(dialog.portText, port.data(), std::min(port.size(), sizeof dialog.portText - 1));
    return TOLVAR_ANSWER_OK;
}

std::optional<DialogWire> DesktopFrontEnd::Exchange(const DialogWire& request)
{
    auto result = DialogHelper::Run(request);
    switch (result.status) {
    case DialogHelper::Status::Answered: return std::move(result.answer);
    case DialogHelper::Status::Died: return DialogWire();  // no "answer=ok": Cancel
    case DialogHelper::Status::NotShown: break;
    }
    // Only the NotShown case reaches here. The helper's reason goes to stderr, and the caller then
    // falls back.
    std::fprintf(stderr, "TolvarICCard: no window could be shown (%s); answering without one\n",
                 result.problem.c_str());
    return std::nullopt;
}

}  // namespace platform
