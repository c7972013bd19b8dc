#pragma once
// A reference-counted text, for notifications whose object is a string.
#include <cstdlib>
#include <string>

#include "engine/Ref.h"

class RefString : public engine::Ref {
public:
    explicit RefString(std::string text) : text_(std::move(text)) {}
    const std::string& getString() const { return text_; }
    int intValue() const { return std::atoi(text_.c_str()); }

private:
    std::string text_;
};
