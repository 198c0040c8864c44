#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace amorelle {

// A SHA-256 fed piece by piece, so a file is hashed as it streams past instead of held whole.
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // The digest as 64 lower-case hex digits; the hash starts over afterwards.
    std::string finishHex();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// The SHA-256 of the bytes as 64 lower-case hex digits: the name of every content file.
std::string sha256Hex(std::string_view bytes);
// True for exactly 64 lower-case hex digits, so a name from outside can be used as a file name safely.
bool isSha256Hex(std::string_view text);

} // namespace amorelle
