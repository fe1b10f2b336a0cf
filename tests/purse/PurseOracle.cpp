/*
 * Computes the purse MACs on the scheme oracle. DesMac pads the data with 80 and then zeros, and
 * CBC-chains it through triple DES under K || K, which works as single DES, keeping 4 bytes.
 * LoadProcessKey diversifies the load master key 000A and encrypts the process data under the
 * result.
 */
#include "PurseOracle.h"

namespace purse_oracle {

Bytes DesMac(const Bytes& key8, const Bytes& data)
{
    Bytes key(key8);
    key.insert(key.end(), key8.begin(), key8.end());  // single DES as K || K
    Bytes padded(data);
    padded.push_back(0x80);
    while (padded.size() % 8 != 0)
        padded.push_back(0x00);
    Bytes chain(8, 0x00);
    for (std::size_t at = 0; at < padded.size(); at += 8) {
        for (std::size_t i = 0; i < 8; ++i)
            chain[i] ^= padded[at + i];
        chain = oracle::Encrypt3(key, chain);
    }
    chain.resize(4);
    return chain;
}

Bytes LoadProcessKey(const std::string& divData, const std::string& processData)
{
    const Bytes dlk = oracle::Diversify(oracle::MasterKey("000A"), oracle::FromHex(divData));
    return oracle::Encrypt3(dlk, oracle::FromHex(processData));
}

}  // namespace purse_oracle
