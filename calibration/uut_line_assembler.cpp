#include "uut_line_assembler.h"

#include <algorithm>

namespace {

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
constexpr const char *kPromptText = "% ";
constexpr const char *kNoLineText = "% \r\t";

} // namespace

void UutLineAssembler::Take(char byte) {
    if (!dropping_)
        text_ += byte;
    else if (byte == '\n')
        dropping_ = false;
}

void UutLineAssembler::Add(const char *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (telnet_) {
        case Telnet::Text:
            if (byte == kIac)
                telnet_ = Telnet::Command;
            else
                Take(bytes[i]);
            break;
        case Telnet::Command:
            if (byte == kIac)
                Take(bytes[i]); // an escaped data byte 255
            telnet_ = byte >= kWill && byte <= kDont ? Telnet::Option
                      : byte == kSb                  ? Telnet::Subnegotiation
                                                     : Telnet::Text;
            break;
        case Telnet::Option:
            telnet_ = Telnet::Text;
            break;
        case Telnet::Subnegotiation:
            if (byte == kIac)
                telnet_ = Telnet::SubnegotiationCommand;
            break;
        case Telnet::SubnegotiationCommand:
            telnet_ = byte == kSe ? Telnet::Text : Telnet::Subnegotiation;
            break;
        }
    }
}

bool UutLineAssembler::NextLine(std::string *line) {
    const size_t end = text_.find('\n');
    if (end == std::string::npos)
        return false;
    const size_t start = std::min(text_.find_first_not_of(kPromptText), end);
    line->assign(text_, start, end + 1 - start);
    text_.erase(0, end + 1);
    return true;
}

bool UutLineAssembler::HasPartial() const {
    return text_.find_first_not_of(kNoLineText) != std::string::npos;
}

std::string UutLineAssembler::Partial() const {
    const size_t start = text_.find_first_not_of(kPromptText);
    return start == std::string::npos ? std::string() : text_.substr(start);
}

void UutLineAssembler::DropPartial() {
    if (!HasPartial())
        return;
    text_.clear();
    dropping_ = true;
}

void UutLineAssembler::Reset() {
    text_.clear();
    telnet_ = Telnet::Text;
    dropping_ = false;
}
