#pragma once

// The text fields of the purse transactions, checked before anything is
// sent so that a malformed amount or date never reaches the card or the
// PSAM and no field is written outside its place.
namespace PurseFields {

// The 8-digit amount field of an amount text of 0 to 8 hex digits, right-
// aligned behind leading "0" digits (an empty text is "00000000"). False,
// with the field left as it was, for a null text, a longer one or a
// character that is not a hex digit.
bool MakeAmount(const char* amount, char (&field)[9]);

// True when the text is a transaction date and time: exactly 14 decimal
// digits YYYYMMDDhhmmss with month 01-12, day 01-31, hour 00-23 and minute
// and second 00-59.
bool IsDateTime(const char* dateTime);

}  // namespace PurseFields
