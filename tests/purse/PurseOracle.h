#pragma once

#include <string>

#include "Oracle.h"

// The purse MACs computed straight on OpenSSL (through the scheme oracle of
// the security-module tests), independently of the library and the devices.
namespace purse_oracle {

using oracle::Bytes;

// DES CBC MAC from a zero vector over the data padded with 80 00..: the
// first 4 bytes of the last block.
Bytes DesMac(const Bytes& key8, const Bytes& data);
// The process key of a load: the key set's load key 000A diversified with
// `divData`, then `processData` (random, counter, 80 00) under it.
Bytes LoadProcessKey(const std::string& divData, const std::string& processData);

}  // namespace purse_oracle
