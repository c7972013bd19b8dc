#pragma once
// MD5 digests (RFC 1321) as 32 upper-case hexadecimal digits, the form the update lists use.
#include <cstddef>
#include <string>

// Empty when the file cannot be opened; the digest of no bytes for an empty file.
std::string md5FromFile(const std::string& path);
std::string md5FromBuffer(const void* data, size_t length);
