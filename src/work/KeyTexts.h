#pragma once

// Messages shared by the key operations.
inline constexpr const char* kBadMasterKeyText = "主控密钥必须为32位十六进制数！";
