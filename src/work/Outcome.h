#pragma once

#include <string>

// The result of one step of card work that has not told the operator yet:
// done, or failed with the one message that the operation will show (a
// plain text, or a text ending in "错误编号为：" and the card's status
// word), or failed after its message was already shown (a state check, a
// driver's own message). Steps return it so that the operation that runs
// them can show exactly one message, its own or the step's.
class Outcome {
public:
    static Outcome Done() { return Outcome(Kind::Done, {}, 0); }
    static Outcome Plain(std::string text) { return Outcome(Kind::Plain, std::move(text), 0); }
    static Outcome Status(std::string text, int status)
    {
        return Outcome(Kind::Status, std::move(text), status);
    }
    static Outcome Shown() { return Outcome(Kind::Shown, {}, 0); }

    bool Ok() const { return kind_ == Kind::Done; }
    // True when the failure's message has been shown already.
    bool AlreadyShown() const { return kind_ == Kind::Shown; }
    int StatusWord() const { return status_; }

    // Shows the pending message, if any; 1 when done, 0 otherwise.
    int Report() const;

private:
    enum class Kind { Done, Plain, Status, Shown };
    Outcome(Kind kind, std::string text, int status)
        : kind_(kind), text_(std::move(text)), status_(status)
    {
    }

    Kind kind_;
    std::string text_;
    int status_;
};
