#pragma once

namespace platform {

// The port field of the encryption-machine settings dialog: the rule by
// which its text is taken as a number, shared by the dialog model and the
// Windows dialog window, which refuses an OK on its own.
class PortField {
public:
    // The refusal shown when the port field does not hold an integer.
    static constexpr const char* kNotAnInteger = "请输入一个整数。";

    // The port field read as an integer the way the dialog accepts it
    // (blanks around an optional sign and decimal digits, within the int
    // range, terminated within the field); false for anything else.
    static bool Parse(const char* text, int& port);
};

}  // namespace platform
